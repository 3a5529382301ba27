/** The next months of scheduled money: in above the line, out below. */
import { memo } from "react";
import { Bar, BarChart, CartesianGrid, ReferenceLine, Tooltip, XAxis, YAxis } from "recharts";
import { inrShort, MINUS } from "@/engines/money";
import { AXIS, ChartBox, ChartEmpty, ChartTooltipBox, ChartTooltipRow, GRID, pointOf } from "./parts";
import { axisOf, hasMoney, moneyTicks } from "./scales";

export interface CashFlowMonth {
  key: string;
  income: number;
  otherIn: number;
  dues: number;
  sips: number;
  items: ReadonlyArray<{ label: string; amount: number }>;
}

const monthDate = (key: string) => new Date(`${key}-01T00:00:00`);
const shortMonth = (key: string) => monthDate(key).toLocaleString("en-IN", { month: "short" });
const longMonth = (key: string) => monthDate(key).toLocaleString("en-IN", { month: "long", year: "numeric" });
const signedShort = (v: number) => `${v < 0 ? MINUS : "+"}${inrShort(Math.abs(v))}`;

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const CashFlowMonthsChart = memo(function CashFlowMonthsChart({ months, height = 210 }: { months: ReadonlyArray<CashFlowMonth>; height?: number }) {
  const data = months.map((m) => ({
    ...m,
    inc: Math.abs(m.income),
    oth: Math.abs(m.otherIn),
    due: -Math.abs(m.dues),
    sip: -Math.abs(m.sips),
  }));
  const ups = data.map((m) => m.inc + m.oth);
  const downs = data.map((m) => m.due + m.sip);
  if (!hasMoney([...ups, ...downs])) return <ChartEmpty height={height}>Nothing is scheduled to come in or go out.</ChartEmpty>;
  const axis = axisOf(moneyTicks([...ups, ...downs], { signed: true }));
  return (
    <div style={{ height }}>
      <ChartBox kind="CashFlowMonthsChart" height={height}>
        <BarChart data={data} stackOffset="sign" barCategoryGap="22%" margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="key" tickFormatter={shortMonth} interval={0} {...AXIS} />
          <YAxis tickFormatter={(v: number) => (v < 0 ? `${MINUS}${inrShort(-v)}` : inrShort(v))} width={66} {...axis} {...AXIS} />
          <ReferenceLine y={0} stroke="var(--rule)" />
          <Tooltip
            isAnimationActive={false}
            cursor={{ fill: "var(--soft)", opacity: 0.5 }}
            content={({ active, payload }) => {
              const m = active ? pointOf<CashFlowMonth>(payload) : null;
              if (!m) return null;
              const largest = [...m.items].sort((a, b) => Math.abs(b.amount) - Math.abs(a.amount)).slice(0, 5);
              return (
                <ChartTooltipBox title={longMonth(m.key)}>
                  {m.income > 0 && <ChartTooltipRow label="Income" value={inrShort(m.income)} color="var(--primary)" />}
                  {m.otherIn > 0 && <ChartTooltipRow label="Maturities & interest" value={inrShort(m.otherIn)} color="var(--primary)" />}
                  {Math.abs(m.dues) > 0 && <ChartTooltipRow label="EMIs & premiums" value={inrShort(Math.abs(m.dues))} color="var(--loss)" />}
                  {Math.abs(m.sips) > 0 && <ChartTooltipRow label="SIPs" value={inrShort(Math.abs(m.sips))} color="var(--loss)" />}
                  {largest.length > 0 && (
                    <div className="mt-1.5 border-t border-line pt-1.5">
                      <div className="label-caps mb-0.5">Largest</div>
                      {largest.map((i, n) => (
                        <ChartTooltipRow
                          key={n}
                          label={<span className="inline-block max-w-[150px] truncate align-bottom">{i.label}</span>}
                          value={signedShort(i.amount)}
                        />
                      ))}
                    </div>
                  )}
                </ChartTooltipBox>
              );
            }}
          />
          <Bar dataKey="inc" stackId="m" fill="var(--primary)" maxBarSize={18} isAnimationActive={false} />
          <Bar dataKey="oth" stackId="m" fill="var(--cat-cash)" maxBarSize={18} radius={[3, 3, 0, 0]} isAnimationActive={false} />
          <Bar dataKey="due" stackId="m" fill="var(--cat-fixed)" maxBarSize={18} isAnimationActive={false} />
          <Bar dataKey="sip" stackId="m" fill="var(--cat-equity)" maxBarSize={18} radius={[0, 0, 3, 3]} isAnimationActive={false} />
        </BarChart>
      </ChartBox>
    </div>
  );
});
