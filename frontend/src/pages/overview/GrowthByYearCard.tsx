/** The last six years: new money in against investment growth. */
import { ArrowRight } from "lucide-react";
import { memo } from "react";
import { Link } from "react-router";
import type { YearRow } from "@/engines/growth";
import { inrShort } from "@/engines/money";
import { Card, SignedValue } from "@/ui";
import { GrowthByYearChart } from "@/ui/charts/GrowthByYearChart";
import { ChartLegend, GROWTH_LEGEND } from "@/ui/charts/parts";
import { hasMoney } from "@/ui/charts/scales";

export const GrowthByYearCard = memo(function GrowthByYearCard({ rows }: { rows: readonly YearRow[] }) {
  const complete = [...rows].reverse().find((r) => !r.partial);
  const sub = complete ? (
    <>
      {complete.label}: {inrShort(complete.netIn)} put in, <SignedValue value={complete.growth}>{inrShort(Math.abs(complete.growth))}</SignedValue> growth
    </>
  ) : (
    "New money in vs investment growth"
  );
  return (
    <Card
      title="Growth by year"
      sub={sub}
      right={
        <Link to="/reports" className="inline-flex items-center gap-1 text-[13px] whitespace-nowrap text-primary hover:underline">
          Wealth growth <ArrowRight aria-hidden className="size-3.5" />
        </Link>
      }
      pad
    >
      <GrowthByYearChart rows={rows} height={196} />
      {hasMoney(rows.flatMap((r) => [r.netIn, r.growth])) && <ChartLegend items={GROWTH_LEGEND} className="mt-2" />}
    </Card>
  );
});
