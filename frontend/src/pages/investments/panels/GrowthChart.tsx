/** The holding's value chart with its legend: the holding, the money put in and the chosen paths. */
import { useMemo } from "react";
import type { GrowthPoint } from "@/engines/whatIf";
import { ChartLegend, HoldingChart, PATH_COLORS, type HoldingPoint, type LegendItem } from "@/ui/charts";

export function GrowthChart({ points, labels, slotsChosen }: { points: GrowthPoint[]; labels: string[]; slotsChosen: boolean[] }) {
  const legend: LegendItem[] = [
    { label: labels[0], color: PATH_COLORS[0], line: true },
    { label: "Money put in", color: "var(--contrib)", line: true, dashed: true },
    ...slotsChosen.flatMap((on, i) => (on ? [{ label: labels[i + 1], color: PATH_COLORS[i + 1], line: true, dashed: true }] : [])),
  ];
  // The chart is drawn again only when what it shows changes: not each time the card is, nor when
  // the figures are read again after a write elsewhere and come out the same.
  const shown = JSON.stringify(labels.map((l, i) => (i === 0 || slotsChosen[i - 1] ? l : "")));
  const chartLabels = useMemo(() => JSON.parse(shown) as string[], [shown]);
  const drawn = JSON.stringify(points);
  const chartPoints = useMemo<HoldingPoint[]>(
    () => points.map((p) => ({ ...p, trade: p.trade === "both" ? "in" : p.trade })),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [drawn],
  );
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
