/** New money and investment growth of each year, stacked on the zero line. */
import { memo } from "react";
import { Bar, BarChart, CartesianGrid, Cell, ReferenceLine, Tooltip, XAxis, YAxis } from "recharts";
import { inr, inrShort, MINUS, pct } from "@/engines/money";
import { SignedValue } from "../controls";
import { AXIS, ChartBox, ChartEmpty, ChartTooltipBox, ChartTooltipRow, GRID, pointOf } from "./parts";
import { axisOf, hasMoney, moneyTicks } from "./scales";

export interface GrowthYear {
  label: string;
  netIn: number;
  growth: number;
  start: number;
  end: number;
  ret: number | null;
  partial: boolean;
}

const short = (label: string) => label.replace(/^FY /, "");

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const GrowthByYearChart = memo(function GrowthByYearChart({ rows, height = 260 }: { rows: ReadonlyArray<GrowthYear>; height?: number }) {
  const data = rows.map((r) => ({ ...r, x: short(r.label) }));
  const ups = data.map((r) => Math.max(0, r.netIn) + Math.max(0, r.growth));
  const downs = data.map((r) => Math.min(0, r.netIn) + Math.min(0, r.growth));
  if (!hasMoney([...ups, ...downs])) return <ChartEmpty height={height}>Growth by year appears once there is some history.</ChartEmpty>;
  const axis = axisOf(moneyTicks([...ups, ...downs], { signed: true }));
  return (
    <div style={{ height }}>
      <ChartBox kind="GrowthByYearChart" height={height}>
        <BarChart data={data} stackOffset="sign" margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="x" {...AXIS} />
          <YAxis tickFormatter={(v: number) => (v < 0 ? `${MINUS}${inrShort(-v)}` : inrShort(v))} width={66} {...axis} {...AXIS} />
          <ReferenceLine y={0} stroke="var(--rule)" />
          <Tooltip
            isAnimationActive={false}
            cursor={{ fill: "var(--soft)", opacity: 0.5 }}
            content={({ active, payload }) => {
              const r = active ? pointOf<GrowthYear>(payload) : null;
              if (!r) return null;
              return (
                <ChartTooltipBox title={`${r.label}${r.partial ? " (so far)" : ""}`}>
                  <ChartTooltipRow label="Start" value={inr(r.start)} />
                  <ChartTooltipRow label="New money in" value={`${r.netIn < 0 ? MINUS : "+"}${inr(Math.abs(r.netIn))}`} />
                  <ChartTooltipRow label="Investment growth" value={<SignedValue value={r.growth}>{inr(Math.abs(r.growth))}</SignedValue>} />
                  <ChartTooltipRow label="End" value={inr(r.end)} bold />
                  {r.ret !== null && (
                    <ChartTooltipRow label="Return" value={<SignedValue value={r.ret}>{pct(Math.abs(r.ret))}</SignedValue>} />
                  )}
                </ChartTooltipBox>
              );
            }}
          />
          <Bar dataKey="netIn" stackId="y" fill="var(--s5)" maxBarSize={44} isAnimationActive={false} />
          <Bar dataKey="growth" stackId="y" maxBarSize={44} radius={[3, 3, 0, 0]} isAnimationActive={false}>
            {data.map((r) => (
              <Cell key={r.label} fill={r.growth >= 0 ? "var(--primary)" : "var(--loss)"} />
            ))}
          </Bar>
        </BarChart>
      </ChartBox>
    </div>
  );
});
