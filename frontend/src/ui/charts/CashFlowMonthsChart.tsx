/** The next months of scheduled money: in above the line, out below. */
import { memo, useCallback } from "react";
import { fmtMonthLong, MONTHS_SHORT } from "@/engines/dates";
import { inrShort, MINUS } from "@/engines/money";
import { ChartEmpty, ChartTooltipBox, ChartTooltipRow } from "./parts";
import { Level, Plot, StackedBars, type BarSeries } from "./Plot";
import { hasMoney, moneyTicks, signedAxis } from "./scales";

export interface CashFlowMonth {
  key: string;
  income: number;
  otherIn: number;
  dues: number;
  sips: number;
  items: ReadonlyArray<{ label: string; amount: number }>;
}

const shortMonth = (key: string) => MONTHS_SHORT[Number(key.slice(5, 7)) - 1] ?? key;
const signedShort = (v: number) => `${v < 0 ? MINUS : "+"}${inrShort(Math.abs(v))}`;
const MARGIN = { top: 8, right: 8 };
// Income and maturities above the line, dues and SIPs below, in the legend's order.
const SERIES: BarSeries[] = [
  { fill: "var(--primary)" },
  { fill: "var(--cat-cash)", radius: 3 },
  { fill: "var(--cat-fixed)" },
  { fill: "var(--cat-equity)", radius: 3 },
];
const bars = (m: CashFlowMonth) => [Math.abs(m.income), Math.abs(m.otherIn), -Math.abs(m.dues), -Math.abs(m.sips)];

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const CashFlowMonthsChart = memo(function CashFlowMonthsChart({ months, height = 210 }: { months: ReadonlyArray<CashFlowMonth>; height?: number }) {
  const xLabel = useCallback((i: number) => shortMonth(months[i].key), [months]);
  const tooltip = useCallback(
    (i: number) => {
      const m = months[i];
      const largest = [...m.items].sort((a, b) => Math.abs(b.amount) - Math.abs(a.amount)).slice(0, 5);
      return (
        <ChartTooltipBox title={fmtMonthLong(m.key)}>
          {m.income > 0 && <ChartTooltipRow label="Income" value={inrShort(m.income)} color="var(--primary)" />}
          {m.otherIn > 0 && <ChartTooltipRow label="Maturities & interest" value={inrShort(m.otherIn)} color="var(--primary)" />}
          {Math.abs(m.dues) > 0 && <ChartTooltipRow label="EMIs & premiums" value={inrShort(Math.abs(m.dues))} color="var(--loss)" />}
          {Math.abs(m.sips) > 0 && <ChartTooltipRow label="SIPs" value={inrShort(Math.abs(m.sips))} color="var(--loss)" />}
          {largest.length > 0 && (
            <div className="mt-1.5 border-t border-line pt-1.5">
              <div className="label-caps mb-0.5">Largest</div>
              {largest.map((item, n) => (
                <ChartTooltipRow key={n} label={<span className="inline-block max-w-[150px] truncate align-bottom">{item.label}</span>} value={signedShort(item.amount)} />
              ))}
            </div>
          )}
        </ChartTooltipBox>
      );
    },
    [months],
  );
  const rows = months.map(bars);
  const ups = rows.map((r) => r[0] + r[1]);
  const downs = rows.map((r) => r[2] + r[3]);
  if (!hasMoney([...ups, ...downs])) return <ChartEmpty height={height}>Nothing is scheduled to come in or go out.</ChartEmpty>;
  return (
    <Plot
      kind="CashFlowMonthsChart"
      height={height}
      margin={MARGIN}
      count={months.length}
      banded
      yTicks={moneyTicks([...ups, ...downs], { signed: true })}
      yLabel={signedAxis}
      xLabel={xLabel}
      tooltip={tooltip}
    >
      {(g) => (
        <>
          <Level g={g} value={0} stroke="var(--rule)" />
          <StackedBars g={g} rows={rows} series={SERIES} gap={0.22} max={18} />
        </>
      )}
    </Plot>
  );
});
