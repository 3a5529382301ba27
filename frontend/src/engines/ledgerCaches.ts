/**
 * Caches kept at module level of what was worked out from the open ledger
 * (a deposit's terms, the prices of the family's holdings). They outlive the
 * screens that filled them, so the lock empties them: nothing of a locked
 * ledger stays in the page.
 */

const forgetters = new Set<() => void>();

/** Registers how to empty one such cache; done once, when its module loads. */
export function keptFromLedger(forget: () => void): void {
  forgetters.add(forget);
}

/** Empties every registered cache. */
export function forgetLedgerCaches(): void {
  for (const forget of forgetters) forget();
}

/**
 * A cache of what is worked out from a ledger value, keyed by that value's text: every read of a
 * row makes new objects (the model, the growth tracks and the cash flow each read it afresh), and
 * each would work the same figures out again. It holds at most `most` entries, all dropped when
 * full, and is emptied by the lock. A value with no text (a cycle) is worked out every time.
 */
export function keptByContent<T>(most: number): (keyOf: () => string, work: () => T) => T {
  const kept = new Map<string, T>();
  keptFromLedger(() => kept.clear());
  return (keyOf, work) => {
    let key: string;
    try {
      key = keyOf();
    } catch {
      return work();
    }
    let have = kept.get(key);
    if (have === undefined) {
      have = work();
      if (kept.size >= most) kept.clear();
      kept.set(key, have);
    }
    return have;
  };
}
