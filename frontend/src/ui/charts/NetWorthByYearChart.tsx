/** Each year's savings and earnings, and how much the net worth rose. */
import { memo } from "react";
import { Bar, BarChart, CartesianGrid, Cell, ReferenceLine, Tooltip, XAxis, YAxis } from "recharts";
import { inr, inrChange, inrShort } from "@/engines/money";
import { SignedValue } from "../controls";
import { AXIS, ChartBox, ChartTooltipBox, ChartTooltipRow, GRID, pointOf } from "./parts";
import { axisMoney, LEAST_MONEY_STEP, niceTicks } from "./scales";

export interface NetWorthYear {
  label: string;
  saved: number;
  growth: number;
  nwStart: number;
  nwEnd: number;
  borrowed: number;
  repaid: number;
  partial: boolean;
}

type Row = NetWorthYear & { x: string; rise: number };

interface LabelProps {
  x?: number | string;
  y?: number | string;
  width?: number | string;
  index?: number;
}

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const NetWorthByYearChart = memo(function NetWorthByYearChart({ rows, height = 260 }: { rows: ReadonlyArray<NetWorthYear>; height?: number }) {
  const data: Row[] = rows.map((r) => ({ ...r, x: r.label.replace(/^FY /, ""), rise: r.nwEnd - r.nwStart }));
  const top = Math.max(0, ...data.map((r) => Math.max(0, r.saved) + Math.max(0, r.growth)));
  const bottom = Math.min(0, ...data.map((r) => Math.min(0, r.saved) + Math.min(0, r.growth)));
  const ticks = niceTicks(1.08 * top, bottom, 4, LEAST_MONEY_STEP);
  const riseLabel = (when: (r: Row) => boolean) =>
    function RiseLabel({ x, y, width, index }: LabelProps) {
      const r = index === undefined ? undefined : data[index];
      if (!r || !when(r)) return null;
      return (
        <text x={Number(x) + Number(width) / 2} y={Number(y) - 6} textAnchor="middle" fontSize={11.5} fill="var(--ink-2)">
          {inrShort(r.rise)}
        </text>
      );
    };

  return (
    <div style={{ height }}>
      <ChartBox kind="NetWorthByYearChart" height={height}>
        <BarChart data={data} stackOffset="sign" margin={{ top: 16, right: 8, bottom: 0, left: 0 }}>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="x" {...AXIS} />
          <YAxis ticks={ticks} domain={[ticks[0], ticks[ticks.length - 1]]} tickFormatter={axisMoney} width={66} {...AXIS} />
          <ReferenceLine y={0} stroke="var(--rule)" />
          <Tooltip
            isAnimationActive={false}
            cursor={{ fill: "var(--soft)", opacity: 0.5 }}
            content={({ active, payload }) => {
              const r = active ? pointOf<Row>(payload) : null;
              if (!r) return null;
              return (
                <ChartTooltipBox title={`${r.label}${r.partial ? " (so far)" : ""}`}>
                  <ChartTooltipRow label="Net worth at start" value={inr(r.nwStart)} />
                  <ChartTooltipRow label="You saved" value={inrChange(r.saved, true)} />
                  <ChartTooltipRow label="Your money earned" value={<SignedValue value={r.growth}>{inr(Math.abs(r.growth))}</SignedValue>} />
                  <ChartTooltipRow label="Net worth at end" value={inr(r.nwEnd)} bold />
                  {(r.borrowed > 0.5 || r.repaid > 0.5) && (
                    <ChartTooltipRow label="Borrowed · repaid" value={`${inrShort(r.borrowed)} · ${inrShort(r.repaid)}`} />
                  )}
                </ChartTooltipBox>
              );
            }}
          />
          <Bar
            dataKey="saved"
            stackId="n"
            maxBarSize={44}
            isAnimationActive={false}
            label={riseLabel((r) => r.growth < 0 && r.saved > 0)}
          >
            {data.map((r) => (
              <Cell
                key={r.label}
                fill={r.saved < 0 ? "var(--surface)" : "var(--s5)"}
                stroke={r.saved < 0 ? "var(--contrib)" : undefined}
                strokeDasharray={r.saved < 0 ? "3 2" : undefined}
              />
            ))}
          </Bar>
          <Bar dataKey="growth" stackId="n" maxBarSize={44} radius={[3, 3, 0, 0]} isAnimationActive={false} label={riseLabel((r) => r.growth >= 0)}>
            {data.map((r) => (
              <Cell key={r.label} fill={r.growth >= 0 ? "var(--primary)" : "var(--loss)"} />
            ))}
          </Bar>
        </BarChart>
      </ChartBox>
    </div>
  );
});
