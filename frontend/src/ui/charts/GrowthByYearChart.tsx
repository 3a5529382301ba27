/** New money and investment growth of each year, stacked on the zero line. */
import { memo, useCallback } from "react";
import { inr, MINUS, pct } from "@/engines/money";
import { SignedValue } from "../controls";
import { ChartEmpty, ChartTooltipBox, ChartTooltipRow } from "./parts";
import { Level, Plot, StackedBars, type BarSeries } from "./Plot";
import { hasMoney, moneyTicks, signedAxis } from "./scales";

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
const MARGIN = { top: 8, right: 8 };

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const GrowthByYearChart = memo(function GrowthByYearChart({ rows, height = 260 }: { rows: ReadonlyArray<GrowthYear>; height?: number }) {
  const xLabel = useCallback((i: number) => short(rows[i].label), [rows]);
  const tooltip = useCallback(
    (i: number) => {
      const r = rows[i];
      return (
        <ChartTooltipBox title={`${r.label}${r.partial ? " (so far)" : ""}`}>
          <ChartTooltipRow label="Start" value={inr(r.start)} />
          <ChartTooltipRow label="New money in" value={`${r.netIn < 0 ? MINUS : "+"}${inr(Math.abs(r.netIn))}`} />
          <ChartTooltipRow label="Investment growth" value={<SignedValue value={r.growth}>{inr(Math.abs(r.growth))}</SignedValue>} />
          <ChartTooltipRow label="End" value={inr(r.end)} bold />
          {r.ret !== null && <ChartTooltipRow label="Return" value={<SignedValue value={r.ret}>{pct(Math.abs(r.ret))}</SignedValue>} />}
        </ChartTooltipBox>
      );
    },
    [rows],
  );
  const ups = rows.map((r) => Math.max(0, r.netIn) + Math.max(0, r.growth));
  const downs = rows.map((r) => Math.min(0, r.netIn) + Math.min(0, r.growth));
  if (!hasMoney([...ups, ...downs])) return <ChartEmpty height={height}>Growth by year appears once there is some history.</ChartEmpty>;
  const series: BarSeries[] = [{ fill: "var(--s5)" }, { fill: (i) => (rows[i].growth >= 0 ? "var(--primary)" : "var(--loss)"), radius: 3 }];
  return (
    <Plot
      kind="GrowthByYearChart"
      height={height}
      margin={MARGIN}
      count={rows.length}
      banded
      yTicks={moneyTicks([...ups, ...downs], { signed: true })}
      yLabel={signedAxis}
      xLabel={xLabel}
      xGap={5}
      tooltip={tooltip}
    >
      {(g) => (
        <>
          <Level g={g} value={0} stroke="var(--rule)" />
          <StackedBars g={g} rows={rows.map((r) => [r.netIn, r.growth])} series={series} max={44} />
        </>
      )}
    </Plot>
  );
});
