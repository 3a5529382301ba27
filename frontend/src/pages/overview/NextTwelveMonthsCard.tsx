/** Scheduled money in and out over the next twelve months. */
import { memo } from "react";
import { inrShort } from "@/engines/money";
import { Card } from "@/ui";
import { CashFlowMonthsChart } from "@/ui/charts/CashFlowMonthsChart";
import { cashFlowLegend, ChartLegend } from "@/ui/charts/parts";
import type { NextTwelveFigures } from "./modelFigures";

export const NextTwelveMonthsCard = memo(function NextTwelveMonthsCard({ figures }: { figures: NextTwelveFigures }) {
  const { months } = figures;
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
        {figures.noIncome && "No income added yet: add salary and other income on the Cash flow page to see it here. "}
        Income from your income sources; maturities, interest and pensions from your holdings. Out: EMIs, premiums and contributions, then
        active SIPs. Spending isn't included.
      </p>
    </Card>
  );
});
