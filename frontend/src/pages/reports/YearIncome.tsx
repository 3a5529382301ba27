import { Link } from "react-router";
import type { LedgerSummary } from "@/engines/cashLedger";
import type { YearRowWithDebt } from "@/engines/growth";
import { inrShort, pct } from "@/engines/money";

/** What the year's income paid for, when income is recorded. */
export function YearIncome({ row, incomeFor }: { row: YearRowWithDebt; incomeFor: ((from: string, to: string) => LedgerSummary) | undefined }) {
  if (!incomeFor) return null;
  // The month of a counts only when a is its first day; the span helper skips it otherwise.
  const s = incomeFor(row.a, row.b);
  if (!(s.income > 0)) return null;
  const parts = [
    `Income ${inrShort(s.income)}`,
    `Saved from income ${inrShort(s.savedFromIncome)}${s.savingsRate !== null ? ` · ${pct(s.savingsRate, 0)}` : ""}`,
    s.fromOther > 0.5 ? `From bank / other ${inrShort(s.fromOther)}` : null,
    `Spent ${inrShort(s.spent)}`,
    `EMIs & premiums ${inrShort(s.emiInterest + s.emiPrincipal + s.premiums)}`,
  ].filter(Boolean);
  return (
    <div className="mb-3 flex flex-wrap items-center gap-x-4 gap-y-1 text-[13px] text-ink-2">
      {parts.map((p) => (
        <span key={p}>{p}</span>
      ))}
      <Link to="/cashflow" className="font-medium text-primary hover:underline">
        Cash flow ›
      </Link>
    </div>
  );
}
