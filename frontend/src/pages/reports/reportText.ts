/** The small texts and rates of the wealth-growth report, pure for its tests. */
import { daysBetween } from "@/engines/dates";
import type { YearRowWithDebt } from "@/engines/growth";
import { inrShort } from "@/engines/money";

type NoteRow = Pick<YearRowWithDebt, "added" | "withdrawn" | "netIn" | "borrowed" | "repaid" | "saved">;

/** The line under "You saved": money in and out, or with loans what was borrowed and repaid. */
export function savedNote(row: NoteRow, hasLoans: boolean): string | null {
  if (!hasLoans || (row.borrowed < 0.5 && row.repaid < 0.5)) {
    return row.withdrawn > 0 ? `${inrShort(row.added)} in · ${inrShort(row.withdrawn)} out` : null;
  }
  if (row.saved < 0 && row.borrowed > 0) return `borrowed ${inrShort(row.borrowed)}, put ${inrShort(row.netIn)} into assets`;
  const parts = [`${inrShort(row.netIn)} put in`];
  if (row.repaid > 0.5) parts.push(`${inrShort(row.repaid)} repaid`);
  if (row.borrowed > 0.5) parts.push(`${inrShort(row.borrowed)} borrowed`);
  return parts.join(" · ");
}

/**
 * A part-year return at the same pace for a whole year. None when the
 * period lost everything (no rate compounds from nothing) or the result is
 * not a number, so the screen shows a dash rather than a wild figure.
 */
export function annualise(ret: number | null, a: string, b: string): number | null {
  if (ret === null || !Number.isFinite(ret) || ret <= -1) return null;
  const days = Math.max(1, daysBetween(a, b));
  const out = Math.pow(1 + ret, 365 / days) - 1;
  return Number.isFinite(out) ? out : null;
}
