/** A loan's interest, principal and prepayments by year, years to come drawn faint. */
import { memo, useCallback } from "react";
import { inr, inrShort, pct } from "@/engines/money";
import { ChartEmpty, ChartTooltipBox, ChartTooltipRow } from "./parts";
import { Plot, StackedBars, type BarSeries } from "./Plot";
import { hasMoney, moneyTicks } from "./scales";

export interface LoanYear {
  label: string;
  interest: number;
  principal: number;
  prepaid: number;
  balance: number;
  future: boolean;
}

const title = (label: string) => (/^\d{4}-\d{2}$/.test(label) ? `FY ${label}` : label);
const MARGIN = { top: 8, right: 8 };

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const LoanYearsChart = memo(function LoanYearsChart({ rows, height = 230 }: { rows: ReadonlyArray<LoanYear>; height?: number }) {
  const xLabel = useCallback((i: number) => rows[i].label.replace(/^FY /, ""), [rows]);
  const tooltip = useCallback(
    (i: number) => {
      const r = rows[i];
      const paid = r.interest + r.principal + r.prepaid;
      return (
        <ChartTooltipBox title={`${title(r.label)}${r.future ? " (to come)" : ""}`}>
          <ChartTooltipRow label="Interest" value={`${inr(r.interest)} · ${pct(paid > 0 ? r.interest / paid : 0, 0)}`} />
          <ChartTooltipRow label="Principal in EMIs" value={inr(r.principal)} />
          {r.prepaid > 0 && <ChartTooltipRow label="Prepaid" value={inr(r.prepaid)} />}
          <ChartTooltipRow label="Owed at the end" value={inr(r.balance)} bold />
        </ChartTooltipBox>
      );
    },
    [rows],
  );
  const totals = rows.map((r) => Math.max(0, r.interest) + Math.max(0, r.principal) + Math.max(0, r.prepaid));
  if (!hasMoney(totals)) return <ChartEmpty height={height}>Nothing paid or due yet.</ChartEmpty>;
  const faint = (i: number) => (rows[i].future ? 0.45 : 1);
  const series: BarSeries[] = [
    { fill: "var(--s6)", opacity: faint },
    { fill: "var(--s3)", opacity: faint },
    { fill: "var(--s0)", opacity: faint, radius: 3 },
  ];
  return (
    <Plot kind="LoanYearsChart" height={height} margin={MARGIN} count={rows.length} banded yTicks={moneyTicks(totals)} yLabel={inrShort} xLabel={xLabel} xGap={5} tooltip={tooltip}>
      {(g) => <StackedBars g={g} rows={rows.map((r) => [r.interest, r.principal, r.prepaid])} series={series} max={38} />}
    </Plot>
  );
});
