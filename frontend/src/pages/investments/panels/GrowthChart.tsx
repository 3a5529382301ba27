/** The holding's value chart with its legend: the holding, the money put in and the chosen paths. */
import { useMemo } from "react";
import type { GrowthPoint } from "@/engines/whatIf";
import { ChartLegend, HoldingChart, PATH_COLORS, type LegendItem } from "@/ui/charts";

export function GrowthChart({ points, labels, slotsChosen }: { points: GrowthPoint[]; labels: string[]; slotsChosen: boolean[] }) {
  const legend: LegendItem[] = [
    { label: labels[0], color: PATH_COLORS[0], line: true },
    { label: "Money put in", color: "var(--contrib)", line: true, dashed: true },
    ...slotsChosen.flatMap((on, i) => (on ? [{ label: labels[i + 1], color: PATH_COLORS[i + 1], line: true, dashed: true }] : [])),
  ];
  // The chart is drawn again only when its points or names change, not each time the card is.
  const shown = JSON.stringify(labels.map((l, i) => (i === 0 || slotsChosen[i - 1] ? l : "")));
  const chartLabels = useMemo(() => JSON.parse(shown) as string[], [shown]);
  const chartPoints = useMemo(() => points.map((p) => ({ ...p, trade: p.trade === "both" ? "in" : p.trade })), [points]);
  return (
    <div className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <ChartLegend items={legend} />
        <span className="text-[12px] text-muted">● buy · ○ sell</span>
      </div>
      <HoldingChart
        points={chartPoints}
        labels={chartLabels}
        height={340}
      />
    </div>
  );
}
