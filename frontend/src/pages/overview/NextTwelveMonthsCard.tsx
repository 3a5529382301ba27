/** Scheduled money in and out over the next twelve months. */
import { memo, useMemo } from "react";
import type { CashSources } from "@/data/portfolio";
import { projectCashFlow } from "@/engines/cashLedger";
import { derivedOf } from "@/state/portfolioQueries";
import { todayIso } from "@/engines/dates";
import { inrShort } from "@/engines/money";
import type { PortfolioModel } from "@/engines/portfolio";
import { Card } from "@/ui";
import { CashFlowMonthsChart } from "@/ui/charts/CashFlowMonthsChart";
import { cashFlowLegend, ChartLegend } from "@/ui/charts/parts";

// Stands for "sources not read yet".
const NO_SOURCES = {};

export const NextTwelveMonthsCard = memo(function NextTwelveMonthsCard({ p, sources }: { p: PortfolioModel; sources: CashSources | undefined }) {
  // Kept with the holdings and sources they come from: a revisit draws the months from memory.
  const months = useMemo(() => {
    const today = todayIso();
    const bySources = derivedOf(p.manual, `nextTwelve:${today}`, () => new WeakMap<object, ReturnType<typeof projectCashFlow>>());
    const key = sources ?? NO_SOURCES;
    let built = bySources.get(key);
    if (!built) {
      built = projectCashFlow(
        p.manual.map((m) => ({ name: m.asset.name, type: m.asset.type, data: m.data, liability: m.liability })),
        today,
        12,
        { incomes: sources?.incomes ?? [], sips: sources?.sips ?? [] },
      );
      bySources.set(key, built);
    }
    return built;
  }, [p.manual, sources]);
  const sum = (f: (m: (typeof months)[number]) => number) => months.reduce((s, m) => s + Math.abs(f(m)), 0);
  const coming = sum((m) => m.income) + sum((m) => m.otherIn);
  const going = sum((m) => m.dues) + sum((m) => m.sips);
  const sips = sum((m) => m.sips);
  const monthly = Math.abs(months[1]?.sips ?? 0) > 0 ? Math.abs(months[1].sips) : Math.abs(months[0]?.sips ?? 0);
  const sub = `${inrShort(coming)} coming in · ${inrShort(going)} going out${
    sips > 0 ? ` · ${inrShort(sips)} to SIPs${monthly > 0 ? ` (${inrShort(monthly)} a month)` : ""}` : ""
  }`;
  return (
    <Card title="Next 12 months" sub={sub} pad>
      <CashFlowMonthsChart months={months} height={218} />
      <ChartLegend items={cashFlowLegend(months)} className="mt-2" />
      <p className="mt-3 text-[12px] text-faint">
        {sources && sources.incomes.length === 0 && "No income added yet: add salary and other income on the Cash flow page to see it here. "}
        Income from your income sources; maturities, interest and pensions from your holdings. Out: EMIs, premiums and contributions, then
        active SIPs. Spending isn't included.
      </p>
    </Card>
  );
});
