import { forwardRef, useState } from "react";
import type { Income } from "@/engines/income";
import { Card, Loading } from "@/ui";
import { MonthCards } from "./MonthCards";
import { MonthChart } from "./MonthChart";
import { MonthPayments } from "./MonthPayments";
import { MonthWhere } from "./MonthWhere";
import { ChartLegend } from "@/ui/charts";
import { FELL_LEGEND, LEGEND } from "./SplitBar";
import { firstShown, type MonthChanges } from "./useMonthChanges";
import { monthFigures, type MonthsFigures } from "./cashFigures";

/**
 * The selected year month by month: the chart, where a month's change came from, the month cards
 * and its payments. `parts`: how many of those three (the cards with the payments) to draw, top
 * first; the screen lays them out in turn when its figures were just built. `live`: the months
 * worked out from the tracks, for a month picked other than the one shown first; while the block
 * is drawn from kept figures, such a month waits for them.
 */
export const MonthByMonth = forwardRef<
  HTMLDivElement,
  { figures: MonthsFigures | undefined; live: MonthChanges | undefined; label: string; incomes: ReadonlyArray<Income>; parts?: number }
>(function MonthByMonth({ figures, live, label, incomes, parts = 3 }, ref) {
  const [picked, setPicked] = useState<string | null>(null);
  if (!figures || !figures.rows.length) return null;
  const rows = figures.rows;
  const row = rows.find((r) => r.key === picked) ?? firstShown(rows)!;
  const legend = rows.some((r) => r.earned < 0) ? [...LEGEND, FELL_LEGEND] : LEGEND;
  const month = figures.shown?.key === row.key ? figures.shown : live ? monthFigures(live, row) : undefined;
  const flow = month?.flow;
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
        {parts > 1 &&
          (month ? (
            <MonthWhere rows={rows} row={row} month={month} assets={live?.assets} hasIncome={figures.hasIncome} historyFailed={figures.historyFailed} onSelect={setPicked} />
          ) : (
            <Loading />
          ))}
        {parts > 2 && <MonthCards rows={rows} label={label} selected={row.key} onSelect={setPicked} />}
        {parts > 2 && flow && <MonthPayments month={flow} incomes={incomes} />}
      </Card>
    </div>
  );
});
