import { forwardRef, useState } from "react";
import type { Income } from "@/engines/income";
import { Card } from "@/ui";
import { MonthCards } from "./MonthCards";
import { MonthChart } from "./MonthChart";
import { MonthPayments } from "./MonthPayments";
import { MonthWhere } from "./MonthWhere";
import { ChartLegend } from "@/ui/charts";
import { FELL_LEGEND, LEGEND } from "./SplitBar";
import { firstShown, type MonthChanges } from "./useMonthChanges";

/**
 * The selected year month by month: the chart, where a month's change came from, the month cards
 * and its payments. `parts`: how many of those three (the cards with the payments) to draw, top
 * first; the screen lays them out in turn when its figures were just built.
 */
export const MonthByMonth = forwardRef<HTMLDivElement, { data: MonthChanges | undefined; label: string; incomes: ReadonlyArray<Income>; parts?: number }>(function MonthByMonth(
  { data, label, incomes, parts = 3 },
  ref,
) {
  const [picked, setPicked] = useState<string | null>(null);
  if (!data || !data.rows.length) return null;
  const rows = data.rows;
  const row = rows.find((r) => r.key === picked) ?? firstShown(rows)!;
  const legend = rows.some((r) => r.earned < 0) ? [...LEGEND, FELL_LEGEND] : LEGEND;
  const flow = data.flows.get(row.key);
  return (
    <div ref={ref}>
      <Card
        title={`Month by month · ${label}`}
        sub="How much net worth moved each month, and why. Pick a month to see where it came from."
        right={<ChartLegend items={legend} />}
      >
        <div className="px-3 pt-3">
          <MonthChart rows={rows} selected={row.key} onSelect={setPicked} />
        </div>
        {parts > 1 && <MonthWhere rows={rows} row={row} flow={flow} assets={data.assets} hasIncome={data.hasIncome} historyFailed={data.historyFailed} onSelect={setPicked} />}
        {parts > 2 && <MonthCards rows={rows} label={label} selected={row.key} onSelect={setPicked} />}
        {parts > 2 && flow && <MonthPayments month={flow} incomes={incomes} />}
      </Card>
    </div>
  );
});
