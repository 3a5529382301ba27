import { useEffect, useRef, useState } from "react";
import { onDbWrite } from "@/bridge/db";
import { keepFigures, ledgerChanges, readKept } from "@/data/keptFigures";

interface Asked {
  key: string;
  kept: Promise<unknown>;
  /** The change count read with them: kept figures at it need no writing again. */
  keptAt: Promise<number | undefined>;
}

const askOf = (name: string, key: string): Asked => ({ key, kept: readKept(name, key), keptAt: ledgerChanges().catch(() => undefined) });

// The kept figures asked for ahead of the screen that draws them, by name: for the screen a start
// or a reload opens on, and only until the ledger is written.
const ahead = new Map<string, Asked>();
onDbWrite(() => ahead.clear());

/**
 * Asks for the figures kept under `name` for `key` now, for the screen about to open: the ledger
 * answers one read at a time, and a screen's own reads are asked for as it opens. Any other
 * figures asked ahead are forgotten. Resolves to whether any are kept.
 */
export function readKeptAhead(name: string, key: string): Promise<boolean> {
  ahead.clear();
  const asked = askOf(name, key);
  ahead.set(name, asked);
  return asked.kept.then((kept) => kept !== undefined, () => false);
}

/**
 * The figures a screen opens on: the live ones once worked out; until then the ones kept in the
 * ledger under `name` for `key`, while the ledger has not changed since they were worked out
 * (`kept` says which are drawn). Live figures are kept for the next start or reload when they
 * differ from what is kept.
 *
 * `key` names everything else the figures depend on (today, the member view, the basis, the
 * year); null for a view whose figures are not kept. `changes`: the ledger's change count before
 * the reads the live figures were worked out from (`changesBefore`), while those reads are the
 * ones loaded now and not due to be read afresh; undefined otherwise. A keep is refused anyway
 * once the ledger has changed since that count.
 */
export function useKeptFigures<T>(name: string, key: string | null, live: T | undefined, changes: number | undefined): { figures: T | undefined; kept: boolean } {
  const [read, setRead] = useState<{ key: string; value: T | undefined } | null>(null);
  const asked = useRef<Asked | null>(null);
  if (key !== null && asked.current?.key !== key) {
    // Asked ahead, or in the render that first wants the key, ahead of the reads the screen's own
    // effects start: the ledger answers one read at a time.
    const early = ahead.get(name);
    ahead.delete(name);
    asked.current = early?.key === key ? early : askOf(name, key);
  }
  useEffect(() => {
    const ask = asked.current;
    if (key === null || ask?.key !== key) return;
    let on = true;
    void ask.kept.then((value) => {
      if (on) setRead({ key, value: value as T | undefined });
    });
    return () => {
      on = false;
    };
  }, [name, key]);
  useEffect(() => {
    const ask = asked.current;
    if (key === null || live === undefined || changes === undefined || ask?.key !== key) return;
    void (async () => {
      // The same figures kept at the same count already: nothing to write.
      const [have, keptAt] = await Promise.all([ask.kept, ask.keptAt]);
      if (have !== undefined && keptAt === changes && JSON.stringify(have) === JSON.stringify(live)) return;
      await keepFigures(name, key, changes, live);
    })();
  }, [name, key, live, changes]);
  if (live !== undefined) return { figures: live, kept: false };
  const value = key !== null && read?.key === key ? read.value : undefined;
  return { figures: value, kept: value !== undefined };
}
