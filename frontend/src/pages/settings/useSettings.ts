/**
 * The settings as the page edits them: a copy of every stored value that
 * typing changes, written back when the user leaves a field and only when
 * the text differs from what was loaded.
 */
import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, getAllSettings, setSetting } from "@/bridge";
import { useInvalidateAll } from "@/state/AppContext";
import { NAME_MAX, useToast } from "@/ui";

export function useSettingsQuery() {
  return useQuery({ queryKey: ["settings"], queryFn: getAllSettings });
}

export function useSettingsCopy() {
  const settings = useSettingsQuery();
  const invalidateAll = useInvalidateAll();
  const toast = useToast();
  const [copy, setCopy] = useState<Record<string, string>>({});
  // Writes go one after another, so two quick changes land in the order they were made.
  const queue = useRef<Promise<unknown>>(Promise.resolve());

  const previous = useRef<Record<string, string>>({});

  // A reload brings in what is stored, but keeps what is being typed in a field not yet left.
  useEffect(() => {
    const data = settings.data;
    if (!data) return;
    const before = previous.current;
    previous.current = data;
    setCopy((c) => {
      const next: Record<string, string> = { ...data };
      for (const [k, v] of Object.entries(c)) if (v !== (before[k] ?? "") && v !== (data[k] ?? "")) next[k] = v;
      return next;
    });
  }, [settings.data]);

  const loaded = settings.data ?? {};

  /** Stores a value (null removes it), reloads the settings and refreshes every view. */
  const write = useCallback(
    (key: string, value: string | null) => {
      const run = queue.current.then(async () => {
        try {
          await setSetting(key, value);
        } catch (e) {
          toast(errorText(e), "err");
          throw e;
        }
        await settings.refetch();
        void invalidateAll();
      });
      queue.current = run.catch(() => undefined);
      return run;
    },
    [invalidateAll, settings, toast],
  );

  /** The text being edited for a key; until the copy is first filled, what was loaded. */
  const value = (key: string): string | undefined => copy[key] ?? loaded[key];

  /** Props for a text field bound to a key: saved on blur when changed; empty removes it. */
  const bind = (key: string) => ({
    value: value(key) ?? "",
    onChange: (e: { target: { value: string } }) => setCopy((c) => ({ ...c, [key]: e.target.value })),
    onBlur: (e: { target: { value: string } }) => {
      const text = e.target.value;
      if (text === (loaded[key] ?? "")) return;
      // The box says the text is too long; nothing is stored until it fits.
      if (text.length > NAME_MAX) return;
      void write(key, text === "" ? null : text).catch(() => undefined);
    },
  });

  return { settings, loaded, value, setCopy, write, bind };
}

export type SettingsCopy = ReturnType<typeof useSettingsCopy>;
