/** Each year's savings and earnings, and how much the net worth rose. */
import { memo, useCallback } from "react";
import { inr, inrChange, inrShort } from "@/engines/money";
import { SignedValue } from "../controls";
import { ChartTooltipBox, ChartTooltipRow } from "./parts";
import { Level, Plot, StackedBars, type BarSeries } from "./Plot";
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

const MARGIN = { top: 16, right: 8 };

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const NetWorthByYearChart = memo(function NetWorthByYearChart({ rows, height = 260 }: { rows: ReadonlyArray<NetWorthYear>; height?: number }) {
  const xLabel = useCallback((i: number) => rows[i].label.replace(/^FY /, ""), [rows]);
  const tooltip = useCallback(
    (i: number) => {
      const r = rows[i];
      return (
        <ChartTooltipBox title={`${r.label}${r.partial ? " (so far)" : ""}`}>
          <ChartTooltipRow label="Net worth at start" value={inr(r.nwStart)} />
          <ChartTooltipRow label="You saved" value={inrChange(r.saved, true)} />
          <ChartTooltipRow label="Your money earned" value={<SignedValue value={r.growth}>{inr(Math.abs(r.growth))}</SignedValue>} />
          <ChartTooltipRow label="Net worth at end" value={inr(r.nwEnd)} bold />
          {(r.borrowed > 0.5 || r.repaid > 0.5) && <ChartTooltipRow label="Borrowed · repaid" value={`${inrShort(r.borrowed)} · ${inrShort(r.repaid)}`} />}
        </ChartTooltipBox>
      );
    },
    [rows],
  );
  const tops = rows.map((r) => Math.max(0, r.saved) + Math.max(0, r.growth));
  const top = Math.max(0, ...tops);
  const bottom = Math.min(0, ...rows.map((r) => Math.min(0, r.saved) + Math.min(0, r.growth)));
  const ticks = niceTicks(1.08 * top, bottom, 4, LEAST_MONEY_STEP);
  // A year that borrowed more than it saved draws its saving as a dashed outline below the line.
  const series: BarSeries[] = [
    {
      fill: (i) => (rows[i].saved < 0 ? "var(--surface)" : "var(--s5)"),
      stroke: (i) => (rows[i].saved < 0 ? "var(--contrib)" : undefined),
      dash: (i) => (rows[i].saved < 0 ? "3 2" : undefined),
    },
    { fill: (i) => (rows[i].growth >= 0 ? "var(--primary)" : "var(--loss)"), radius: 3 },
  ];
  return (
    <Plot kind="NetWorthByYearChart" height={height} margin={MARGIN} count={rows.length} banded yTicks={ticks} yLabel={axisMoney} xLabel={xLabel} xGap={5} tooltip={tooltip}>
      {(g) => (
        <>
          <Level g={g} value={0} stroke="var(--rule)" />
          <StackedBars g={g} rows={rows.map((r) => [r.saved, r.growth])} series={series} max={44} />
          <g fontSize={11.5} fill="var(--ink-2)" textAnchor="middle">
            {rows.map((r, i) =>
              tops[i] > 0 ? (
                <text key={r.label} x={g.x(i)} y={g.y(tops[i]) - 6}>
                  {inrShort(r.nwEnd - r.nwStart)}
                </text>
              ) : null,
            )}
          </g>
        </>
      )}
    </Plot>
  );
});
