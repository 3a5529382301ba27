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
