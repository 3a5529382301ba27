/** A loan's balance month by month against the schedule first agreed. */
import { memo, useId } from "react";
import { Area, CartesianGrid, ComposedChart, Line, ReferenceLine, Tooltip, XAxis, YAxis } from "recharts";
import { fmtDate } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { AXIS, ChartBox, ChartEmpty, ChartTooltipBox, ChartTooltipRow, GRID, pointOf } from "./parts";
import { axisOf, moneyTicks, monthTick } from "./scales";

export interface LoanPoint {
  date: string;
  actual: number;
  plan: number;
}

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const LoanBalanceChart = memo(function LoanBalanceChart({ points, asOf, height = 240 }: { points: ReadonlyArray<LoanPoint>; asOf: string; height?: number }) {
  const gradient = useId();
  if (points.length < 2) return <ChartEmpty height={height}>Not enough of a schedule to chart yet.</ChartEmpty>;
  const dense = points.length < 72;
  const axis = axisOf(moneyTicks(points.flatMap((p) => [p.actual, p.plan])));
  const today = points.find((p) => p.date >= asOf);
  return (
    <div style={{ height }}>
      <ChartBox kind="LoanBalanceChart" height={height}>
        <ComposedChart data={[...points]} margin={{ top: 16, right: 8, bottom: 0, left: 0 }}>
          <defs>
            <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor="var(--primary)" stopOpacity={0.2} />
              <stop offset="100%" stopColor="var(--primary)" stopOpacity={0.03} />
            </linearGradient>
          </defs>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="date" tickFormatter={dense ? monthTick : (d: string) => d.slice(0, 4)} minTickGap={48} {...AXIS} />
          <YAxis tickFormatter={(v: number) => inrShort(v)} width={66} {...axis} {...AXIS} />
          <Tooltip
            isAnimationActive={false}
            content={({ active, payload }) => {
              const p = active ? pointOf<LoanPoint>(payload) : null;
              if (!p) return null;
              const gap = p.actual - p.plan;
              return (
                <ChartTooltipBox title={fmtDate(p.date)}>
                  <ChartTooltipRow label="Your loan" value={inr(p.actual)} bold />
                  <ChartTooltipRow label="As first agreed" value={inr(p.plan)} />
                  {Math.abs(gap) >= 1 && <ChartTooltipRow label={gap < 0 ? "Ahead by" : "Behind by"} value={inr(Math.abs(gap))} />}
                </ChartTooltipBox>
              );
            }}
          />
          <Area dataKey="actual" type="stepAfter" stroke="var(--primary)" strokeWidth={1.75} fill={`url(#${gradient})`} isAnimationActive={false} />
          <Line
            dataKey="plan"
            type={dense ? "stepAfter" : "monotone"}
            stroke="var(--contrib)"
            strokeDasharray="5 3"
            dot={false}
            isAnimationActive={false}
          />
          {today && (
            <ReferenceLine
              x={today.date}
              stroke="var(--faint)"
              strokeDasharray="3 3"
              label={{ value: "Today", position: "top", fontSize: 11, fill: "var(--muted)" }}
            />
          )}
        </ComposedChart>
      </ChartBox>
    </div>
  );
});
