/** A loan's interest, principal and prepayments by year, years to come drawn faint. */
import { memo } from "react";
import { Bar, BarChart, CartesianGrid, Cell, Tooltip, XAxis, YAxis } from "recharts";
import { inr, inrShort, pct } from "@/engines/money";
import { AXIS, ChartBox, ChartEmpty, ChartTooltipBox, ChartTooltipRow, GRID, pointOf } from "./parts";
import { axisOf, hasMoney, moneyTicks } from "./scales";

export interface LoanYear {
  label: string;
  interest: number;
  principal: number;
  prepaid: number;
  balance: number;
  future: boolean;
}

const title = (label: string) => (/^\d{4}-\d{2}$/.test(label) ? `FY ${label}` : label);

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const LoanYearsChart = memo(function LoanYearsChart({ rows, height = 230 }: { rows: ReadonlyArray<LoanYear>; height?: number }) {
  const data = rows.map((r) => ({ ...r, x: r.label.replace(/^FY /, "") }));
  const faint = (r: LoanYear) => (r.future ? 0.45 : 1);
  const totals = data.map((r) => Math.max(0, r.interest) + Math.max(0, r.principal) + Math.max(0, r.prepaid));
  if (!hasMoney(totals)) return <ChartEmpty height={height}>Nothing paid or due yet.</ChartEmpty>;
  const axis = axisOf(moneyTicks(totals));
  return (
    <div style={{ height }}>
      <ChartBox kind="LoanYearsChart" height={height}>
        <BarChart data={data} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="x" {...AXIS} />
          <YAxis tickFormatter={(v: number) => inrShort(v)} width={66} {...axis} {...AXIS} />
          <Tooltip
            isAnimationActive={false}
            cursor={{ fill: "var(--soft)", opacity: 0.5 }}
            content={({ active, payload }) => {
              const r = active ? pointOf<LoanYear>(payload) : null;
              if (!r) return null;
              const paid = r.interest + r.principal + r.prepaid;
              return (
                <ChartTooltipBox title={`${title(r.label)}${r.future ? " (to come)" : ""}`}>
                  <ChartTooltipRow label="Interest" value={`${inr(r.interest)} · ${pct(paid > 0 ? r.interest / paid : 0, 0)}`} />
                  <ChartTooltipRow label="Principal in EMIs" value={inr(r.principal)} />
                  {r.prepaid > 0 && <ChartTooltipRow label="Prepaid" value={inr(r.prepaid)} />}
                  <ChartTooltipRow label="Owed at the end" value={inr(r.balance)} bold />
                </ChartTooltipBox>
              );
            }}
          />
          {(
            [
              ["interest", "var(--s6)"],
              ["principal", "var(--s3)"],
              ["prepaid", "var(--s0)"],
            ] as const
          ).map(([key, color]) => (
            <Bar key={key} dataKey={key} stackId="l" fill={color} maxBarSize={38} radius={key === "prepaid" ? [3, 3, 0, 0] : undefined} isAnimationActive={false}>
              {data.map((r) => (
                <Cell key={r.label} fillOpacity={faint(r)} />
              ))}
            </Bar>
          ))}
        </BarChart>
      </ChartBox>
    </div>
  );
});
