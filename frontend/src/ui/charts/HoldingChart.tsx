/** One holding's value over time with its trades, the money put in and up to two comparison paths. */
import { memo, useId } from "react";
import { Area, CartesianGrid, ComposedChart, Line, Tooltip, XAxis, YAxis } from "recharts";
import { fmtDate } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { SignedValue } from "../controls";
import { AXIS, ChartBox, ChartEmpty, ChartTooltipBox, ChartTooltipRow, GRID, PATH_COLORS, pointOf } from "./parts";
import { axisOf, moneyTicks, monthTick } from "./scales";

export interface HoldingPoint {
  date: string;
  value: number;
  invested: number;
  /** "in" for a purchase, "out" for a sale, none without a trade. */
  trade?: "in" | "out" | null;
  p1?: number | null;
  p2?: number | null;
}

interface DotProps {
  cx?: number;
  cy?: number;
  payload?: HoldingPoint;
}

function TradeDot({ cx, cy, payload }: DotProps) {
  if (!payload?.trade || cx === undefined || cy === undefined) return null;
  const out = payload.trade === "out";
  return <circle cx={cx} cy={cy} r={2.6} fill={out ? "var(--surface)" : "var(--primary)"} stroke="var(--primary)" strokeWidth={1.4} />;
}

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const HoldingChart = memo(function HoldingChart({ points, labels, height = 340 }: { points: ReadonlyArray<HoldingPoint>; labels: ReadonlyArray<string>; height?: number }) {
  const gradient = useId();
  if (points.length < 2) return <ChartEmpty height={height}>Not enough history to chart yet.</ChartEmpty>;
  const low = Math.max(0, Math.floor(0.85 * Math.min(...points.map((p) => p.value))));
  // After more came out than went in, the money-put-in line rests on 0 rather than pull the axis below it.
  const data = points.map((p) => ({ ...p, putIn: Math.max(0, p.invested) }));
  const axis = axisOf(moneyTicks(data.flatMap((p) => [p.value, p.putIn, p.p1, p.p2]), { from: low }));
  const hasP1 = points.some((p) => typeof p.p1 === "number");
  const hasP2 = points.some((p) => typeof p.p2 === "number");
  return (
    <div style={{ height }}>
      <ChartBox kind="HoldingChart" height={height}>
        <ComposedChart data={data} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
          <defs>
            <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor="var(--primary)" stopOpacity={0.2} />
              <stop offset="100%" stopColor="var(--primary)" stopOpacity={0.02} />
            </linearGradient>
          </defs>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="date" tickFormatter={monthTick} minTickGap={36} {...AXIS} />
          <YAxis tickFormatter={(v: number) => inrShort(v)} width={66} {...axis} {...AXIS} />
          <Tooltip
            isAnimationActive={false}
            content={({ active, payload }) => {
              const p = active ? pointOf<HoldingPoint>(payload) : null;
              if (!p) return null;
              const gain = p.value - p.invested;
              return (
                <ChartTooltipBox title={fmtDate(p.date)}>
                  <ChartTooltipRow label={labels[0]} value={inr(p.value)} bold />
                  <ChartTooltipRow label="Money put in" value={inr(p.invested)} />
                  <ChartTooltipRow label="Gain" value={<SignedValue value={gain}>{inr(Math.abs(gain))}</SignedValue>} />
                  {hasP1 && labels[1] && <ChartTooltipRow label={labels[1]} color={PATH_COLORS[1]} value={typeof p.p1 === "number" ? inr(p.p1) : "—"} />}
                  {hasP2 && labels[2] && <ChartTooltipRow label={labels[2]} color={PATH_COLORS[2]} value={typeof p.p2 === "number" ? inr(p.p2) : "—"} />}
                </ChartTooltipBox>
              );
            }}
          />
          <Area
            dataKey="value"
            type="linear"
            stroke="var(--primary)"
            strokeWidth={1.75}
            fill={`url(#${gradient})`}
            dot={(props) => {
              const { key, ...rest } = props as DotProps & { key?: string | number | null };
              return <TradeDot key={key ?? undefined} {...rest} />;
            }}
            isAnimationActive={false}
          />
          <Line dataKey="putIn" type="stepAfter" stroke="var(--contrib)" strokeDasharray="4 3" dot={false} isAnimationActive={false} />
          {hasP1 && <Line dataKey="p1" type="monotone" stroke={PATH_COLORS[1]} strokeWidth={1.6} dot={false} connectNulls isAnimationActive={false} />}
          {hasP2 && (
            <Line dataKey="p2" type="monotone" stroke={PATH_COLORS[2]} strokeWidth={1.6} strokeDasharray="5 3" dot={false} connectNulls isAnimationActive={false} />
          )}
        </ComposedChart>
      </ChartBox>
    </div>
  );
});
