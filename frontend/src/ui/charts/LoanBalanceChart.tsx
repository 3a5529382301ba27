/** A loan's balance month by month against the schedule first agreed. */
import { memo, useCallback, useId } from "react";
import { fmtDate } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { ChartEmpty, ChartTooltipBox, ChartTooltipRow } from "./parts";
import { AreaMark, Fade, LineMark, Plot } from "./Plot";
import { moneyTicks, monthTick, yearStartTick } from "./scales";

export interface LoanPoint {
  date: string;
  actual: number;
  plan: number;
}

const MARGIN = { top: 16, right: 8 };

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const LoanBalanceChart = memo(function LoanBalanceChart({ points, asOf, height = 240 }: { points: ReadonlyArray<LoanPoint>; asOf: string; height?: number }) {
  const gradient = useId();
  const dense = points.length < 72;
  const xLabel = useCallback((i: number) => (dense ? monthTick(points[i].date) : yearStartTick(points[i].date)), [points, dense]);
  const tooltip = useCallback(
    (i: number) => {
      const p = points[i];
      const gap = p.actual - p.plan;
      return (
        <ChartTooltipBox title={fmtDate(p.date)}>
          <ChartTooltipRow label="Your loan" value={inr(p.actual)} bold />
          <ChartTooltipRow label="As first agreed" value={inr(p.plan)} />
          {Math.abs(gap) >= 1 && <ChartTooltipRow label={gap < 0 ? "Ahead by" : "Behind by"} value={inr(Math.abs(gap))} />}
        </ChartTooltipBox>
      );
    },
    [points],
  );
  if (points.length < 2) return <ChartEmpty height={height}>Not enough of a schedule to chart yet.</ChartEmpty>;
  const today = points.findIndex((p) => p.date >= asOf);
  return (
    <Plot
      kind="LoanBalanceChart"
      height={height}
      margin={MARGIN}
      count={points.length}
      yTicks={moneyTicks(points.flatMap((p) => [p.actual, p.plan]))}
      yLabel={inrShort}
      xLabel={xLabel}
      xGap={48}
      tooltip={tooltip}
      defs={<Fade id={gradient} color="var(--primary)" from={0.2} to={0.03} />}
    >
      {(g) => (
        <>
          <AreaMark g={g} values={points.map((p) => p.actual)} curve="stepAfter" stroke="var(--primary)" strokeWidth={1.75} fill={`url(#${gradient})`} />
          <LineMark g={g} values={points.map((p) => p.plan)} curve={dense ? "stepAfter" : "monotone"} stroke="var(--contrib)" dash="5 3" />
          {today >= 0 && (
            <g>
              <line x1={g.x(today)} x2={g.x(today)} y1={g.top} y2={g.bottom} stroke="var(--faint)" strokeDasharray="3 3" />
              <text x={g.x(today)} y={g.top - 5} textAnchor="middle" fontSize={11} fill="var(--muted)">
                Today
              </text>
            </g>
          )}
        </>
      )}
    </Plot>
  );
});
