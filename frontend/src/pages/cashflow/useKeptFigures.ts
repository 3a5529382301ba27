import { useEffect, useRef, useState } from "react";
import { keepFigures, ledgerChanges, readKept } from "@/data/keptFigures";

const countNow = () => ledgerChanges().catch(() => undefined);

/**
 * The figures a screen opens on: the live ones once worked out; until then the ones kept in the
 * ledger under `name` for `key`, while the ledger has not changed since they were worked out
 * (`kept` says which are drawn). Live figures are kept for the next start or reload when they
 * differ from what is kept.
 *
 * `key` names everything else the figures depend on (today, the member view, the basis, the
 * year); null for a view whose figures are not kept. `loading`: the loads the live figures are
 * worked out from are being read. `current` tells whether what the live figures were worked out
 * from is still what those loads hold (not read afresh since, nor due to be).
 *
 * The change count is read when the screen turns to the key, before its loads are asked for, and
 * again each time they are read afresh; a load begun earlier that a write made stale is read
 * afresh, which `current` tells. The figures are kept only when the count read again once they
 * are worked out is the same: the ledger did not change while they were.
 */
export function useKeptFigures<T>(
  name: string,
  key: string | null,
  live: T | undefined,
  loading: boolean,
  current: () => boolean,
): { figures: T | undefined; kept: boolean } {
  const [read, setRead] = useState<{ key: string; value: T | undefined } | null>(null);
  const asked = useRef<{ key: string; changes: Promise<number | undefined>; keptAt: Promise<number | undefined>; kept: Promise<T | undefined> } | null>(null);
  const wasLoading = useRef(false);
  const currentNow = useRef(current);
  currentNow.current = current;
  if (key !== null && asked.current?.key !== key) {
    // Asked in the render that first wants the key, before the effects that start the screen's
    // loads: the count is read before their rows, and the kept figures come back ahead of them.
    const changes = countNow();
    asked.current = { key, changes, keptAt: changes, kept: readKept<T>(name, key) };
  } else if (asked.current && loading && !wasLoading.current) {
    asked.current = { ...asked.current, changes: countNow() };
  }
  wasLoading.current = loading;
  useEffect(() => {
    const ask = asked.current;
    if (key === null || ask?.key !== key) return;
    let on = true;
    void ask.kept.then((value) => {
      if (on) setRead({ key, value });
    });
    return () => {
      on = false;
    };
  }, [name, key]);
  useEffect(() => {
    const ask = asked.current;
    if (key === null || live === undefined || ask?.key !== key) return;
    void (async () => {
      const before = await ask.changes;
      if (before === undefined) return;
      const after = await countNow();
      if (after !== before || !currentNow.current()) return;
      // Kept already at this count: nothing to write.
      const have = await ask.kept;
      if (have !== undefined && before === (await ask.keptAt) && JSON.stringify(have) === JSON.stringify(live)) return;
      await keepFigures(name, key, before, live);
    })();
  }, [name, key, live]);
  if (live !== undefined) return { figures: live, kept: false };
  const value = key !== null && read?.key === key ? read.value : undefined;
  return { figures: value, kept: value !== undefined };
}
