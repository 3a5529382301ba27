/**
 * The settings as the page edits them: a copy of every stored value that
 * typing changes, written back when the user leaves a field and only when
 * the text differs from what was loaded.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { setSetting } from "@/bridge";
import { useSettingsQuery } from "@/state/settingsQuery";
import { useInvalidateAll } from "@/state/AppContext";
import { NAME_MAX, negativeError, useToast, failureToast } from "@/ui";

export { useSettingsQuery };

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
          toast(...failureToast(e));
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

  // Number boxes the person has left: their refusal shows from then on, and goes once the text reads right.
  const [left, setLeft] = useState<ReadonlySet<string>>(new Set());

  /**
   * A text box for a number that can't be negative; `name` is how a message names it ("the gold
   * premium"). Unreadable or negative text shows an error under the box and is not stored.
   */
  const bindNumber = (key: string, name: string) => {
    const props = bind(key);
    const error = numberError(props.value, name);
    return {
      error: left.has(key) ? error : undefined,
      props: {
        ...props,
        onBlur: (e: { target: { value: string } }) => {
          setLeft((l) => (l.has(key) ? l : new Set(l).add(key)));
          if (!numberError(e.target.value, name)) props.onBlur(e);
        },
      },
    };
  };

  return { settings, loaded, value, setCopy, write, bind, bindNumber };
}

export type SettingsCopy = ReturnType<typeof useSettingsCopy>;

/** Why a number box's text can't be stored, or undefined when it can (empty removes the setting). */
export function numberError(text: string, name: string): string | undefined {
  const typed = text.replace(/,/g, "").trim();
  if (typed === "") return undefined;
  const n = Number(typed);
  if (!Number.isFinite(n)) return `Enter ${name} as a number`;
  return negativeError(n, name.charAt(0).toUpperCase() + name.slice(1)) ?? undefined;
}
