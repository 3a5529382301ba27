/** The loan's balance over time, and how each period's payments split into interest and principal. */
import { fmtMonth, fyLabel } from "@/engines/dates";
import { balancePath, chartGrain, scheduleBuckets, studySummary, type LoanSummary } from "@/engines/loans/cost";
import { loanSchedule, type LoanData, type LoanPlan } from "@/engines/loans/schedule";
import { LoanBalanceChart, LoanYearsChart } from "@/ui/charts";
import { SectionCard } from "@/ui";
import { QUARTER_LABELS } from "./loanText";

export function LoanCharts({
  data,
  plan,
  summary,
  study,
  today,
}: {
  data: LoanData;
  plan: LoanPlan;
  summary: LoanSummary;
  study: ReturnType<typeof studySummary>;
  today: string;
}) {
  const grain = chartGrain(data);
  const buckets = scheduleBuckets(data, grain).map((b) => ({
    label: bucketLabel(b.key, grain),
    interest: b.interest,
    principal: b.principal,
    prepaid: b.prepaid,
    balance: b.balance,
    future: b.start > today,
  }));
  const asOf = plan.closedOn && plan.closedOn < today ? plan.closedOn : today;
  const balanceSub =
    plan.repayment !== "emi"
      ? "What is owed until it's repaid"
      : study
        ? "Money paid out, then repaid EMI by EMI"
        : summary.prepaid > 0 || summary.monthsSooner !== 0
          ? "What is owed, against the loan as first agreed"
          : "What is owed, EMI by EMI";
  const hasGst = loanSchedule(data).some((r) => (r.gst ?? 0) > 0);
  return (
    <>
      <SectionCard title="Balance over time" sub={balanceSub}>
        <div className="px-3 py-3">
          <LoanBalanceChart points={balancePath(data)} asOf={asOf} />
        </div>
      </SectionCard>
      <SectionCard
        title={`Each ${grain}: interest and principal`}
        sub={`How much of what you pay is interest${hasGst ? " (with its GST)" : ""}, and how much repays the loan`}
      >
        <div className="px-3 py-3">
          <LoanYearsChart rows={buckets} />
        </div>
      </SectionCard>
    </>
  );
}

function bucketLabel(key: string, grain: "month" | "quarter" | "year"): string {
  if (grain === "year") return fyLabel(Number(key));
  if (grain === "quarter") {
    const [year, q] = key.split("-Q");
    return `${QUARTER_LABELS[Number(q) - 1]} '${year.slice(2)}`;
  }
  return fmtMonth(key);
}
