/** The loan draws marked on the net-worth chart. */
import type { Track } from "@/engines/growth";
import { inrShort } from "@/engines/money";

export interface LoanMark {
  date: string;
  label: string;
  amount: number;
}

/**
 * One mark per loan drawn within the range, on the first point on or after
 * its first draw; draws too small to see next to the net worth are left out.
 */
export function loanMarks(
  loans: ReadonlyArray<Pick<Track, "label" | "money">>,
  points: ReadonlyArray<{ date: string; net: number }>,
  from: string,
  asOf: string,
): LoanMark[] {
  const peak = Math.max(1, ...points.map((p) => p.net));
  const marks: LoanMark[] = [];
  for (const loan of loans) {
    const flows = loan.money.filter((m) => m.date > from && m.date <= asOf);
    if (!flows.length) continue;
    const first = flows.reduce((a, b) => (b.date < a.date ? b : a)).date;
    const at = points.find((p) => p.date >= first);
    if (!at) continue;
    const amount = flows.reduce((s, m) => s + m.amount, 0);
    marks.push({ date: at.date, label: `${loan.label} ${inrShort(amount)}`, amount });
  }
  return marks.filter((m) => m.amount >= 0.03 * peak).sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}
