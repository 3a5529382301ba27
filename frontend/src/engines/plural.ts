/**
 * Counts as people write them: "1 holding", "0 holdings", "3 policies". Every count a screen
 * writes goes through here, so no screen says "1 policies".
 */

/** The noun that goes with n: the singular only for exactly one (either sign). */
export function noun(n: number, one: string, many: string = `${one}s`): string {
  return Math.abs(n) === 1 ? one : many;
}

// Made once: a locale string built per call costs a fresh formatter each time.
const grouped = new Intl.NumberFormat("en-IN", { maximumFractionDigits: 0 });

/** n with its noun; whole numbers take en-IN grouping ("1,200 transactions"). */
export function count(n: number, one: string, many?: string): string {
  const figure = Number.isInteger(n) ? grouped.format(n) : String(n);
  return `${figure} ${noun(n, one, many)}`;
}
