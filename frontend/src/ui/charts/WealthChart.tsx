/** Wealth against the money put in, month by month. */
import { memo, useId, useMemo } from "react";
import { Area, CartesianGrid, ComposedChart, Line, ReferenceDot, Tooltip, XAxis, YAxis } from "recharts";
import { fmtDate } from "@/engines/dates";
import type { SeriesPoint, Track } from "@/engines/growth";
import { inr, inrShort } from "@/engines/money";
import { SignedValue } from "../controls";
import { AXIS, ChartBox, ChartEmpty, ChartTooltipBox, ChartTooltipRow, GRID, pointOf } from "./parts";
import { axisOf, hasMoney, moneyTicks, monthTick, seriesOf } from "./scales";

interface WealthPoint extends SeriesPoint {
  /** Money put in as drawn: after more came out than went in, the line rests on 0. */
  putIn: number;
  growth: number;
  base: number;
  gain: number;
}

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const WealthChart = memo(function WealthChart({
  tracks,
  asOf,
  years,
  height = 230,
  stacked = false,
  points: given,
}: {
  tracks: ReadonlyArray<Track>;
  asOf: string;
  years?: number | null;
  height?: number;
  stacked?: boolean;
  /** The month-end points when the caller has them already (they must be `seriesOf` the same tracks). */
  points?: ReadonlyArray<SeriesPoint>;
}) {
  const gradient = useId();
  const points = useMemo<WealthPoint[]>(
    () =>
      (given ?? seriesOf(tracks, asOf, years)).map((p) => {
        const putIn = Math.max(0, p.invested);
        const base = Math.max(0, Math.min(p.assets, putIn));
        return { ...p, putIn, growth: p.assets - p.invested, base, gain: Math.max(p.assets - base, 0) };
      }),
    [given, tracks, asOf, years],
  );
  const values = points.flatMap((p) => [p.assets, p.putIn]);
  if (points.length < 2 || !hasMoney(values)) return <ChartEmpty height={height}>Your wealth chart appears once there is some history.</ChartEmpty>;
  const last = points[points.length - 1];
  const axis = axisOf(moneyTicks(values));

  return (
    <div style={{ height }} role="img" aria-label={`Wealth ${inrShort(last.assets)}, money put in ${inrShort(last.invested)}`}>
      <ChartBox kind="WealthChart" height={height}>
        <ComposedChart data={points} margin={{ top: 22, right: stacked ? 56 : 8, bottom: 0, left: 0 }}>
          <defs>
            <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor="var(--primary)" stopOpacity={0.22} />
              <stop offset="100%" stopColor="var(--primary)" stopOpacity={0.02} />
            </linearGradient>
          </defs>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="date" tickFormatter={monthTick} minTickGap={36} {...AXIS} />
          <YAxis tickFormatter={(v: number) => inrShort(v)} width={66} {...axis} {...AXIS} />
          <Tooltip
            isAnimationActive={false}
            content={({ active, payload }) => {
              const p = active ? pointOf<WealthPoint>(payload) : null;
              if (!p) return null;
              return (
                <ChartTooltipBox title={fmtDate(p.date)}>
                  <ChartTooltipRow label="Wealth" value={inr(p.assets)} bold />
                  <ChartTooltipRow label="Money put in" value={inr(p.invested)} />
                  <ChartTooltipRow label="Growth" value={<SignedValue value={p.growth}>{inr(Math.abs(p.growth))}</SignedValue>} />
                </ChartTooltipBox>
              );
            }}
          />
          {stacked ? (
            <>
              <Area
                dataKey="base"
                stackId="w"
                type="stepAfter"
                stroke="var(--contrib)"
                strokeDasharray="4 3"
                fill="var(--contrib)"
                fillOpacity={0.14}
                isAnimationActive={false}
              />
              <Area
                dataKey="gain"
                stackId="w"
                type="monotone"
                stroke="var(--primary)"
                strokeWidth={1.75}
                fill={`url(#${gradient})`}
                isAnimationActive={false}
              />
              <ReferenceDot
                x={last.date}
                y={last.assets}
                r={4}
                fill="var(--primary)"
                stroke="var(--surface)"
                strokeWidth={2}
                label={{ value: inrShort(last.assets), position: "top", fontSize: 11.5, fill: "var(--ink)", fontWeight: 600 }}
              />
            </>
          ) : (
            <>
              <Area
                dataKey="assets"
                type="monotone"
                stroke="var(--primary)"
                strokeWidth={1.75}
                fill={`url(#${gradient})`}
                isAnimationActive={false}
              />
              <Line dataKey="putIn" type="stepAfter" stroke="var(--contrib)" strokeDasharray="4 3" dot={false} isAnimationActive={false} />
            </>
          )}
        </ComposedChart>
      </ChartBox>
    </div>
  );
});
