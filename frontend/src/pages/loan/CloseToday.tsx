/** What it takes to close the loan today. */
import { fmtDate } from "@/engines/dates";
import type { LoanSummary } from "@/engines/loans/cost";
import type { LoanPlan } from "@/engines/loans/schedule";
import { inr } from "@/engines/money";
import { SectionCard, SignedValue } from "@/ui";
import { Row } from "./panelParts";

export function CloseToday({
  close,
  summary,
  plan,
}: {
  close: { owed: number; interest: number; charge: number; total: number; lockInUntil: string | null };
  summary: LoanSummary;
  plan: LoanPlan;
}) {
  const saved = summary.interestToCome - close.interest - close.charge;
  return (
    <SectionCard title="Close it today" sub="What it would take to repay the loan now">
      <ul className="divide-y divide-line">
        <Row label="Still owed" value={inr(close.owed)} />
        <Row label="Interest since the last EMI" value={inr(close.interest)} />
        <Row
          label="Foreclosure charge"
          value={inr(close.charge)}
          hint={
            plan.foreclosurePct > 0
              ? `${plan.foreclosurePct}% of what's owed, plus 18% GST`
              : plan.floating
                ? "None on a floating-rate loan to an individual"
                : "None recorded: check the loan agreement and add it under Edit"
          }
        />
        <Row bold label="To close today" value={inr(close.total)} />
        {summary.interestToCome > 0 && (
          <Row
            label="Interest you'd no longer pay"
            value={<SignedValue value={saved}>{inr(saved)}</SignedValue>}
            hint="Interest still to come, less the interest and charge above"
          />
        )}
      </ul>
      {close.lockInUntil && (
        <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
          Lock-in until {fmtDate(close.lockInUntil)}: most lenders won't take full repayment before then.
        </p>
      )}
    </SectionCard>
  );
}
