/** The dialog's paths over time, with their legend (path C dashed). */
import type { PathResult } from "@/engines/whatIf";
import { ChartLegend, PATH_COLORS, PathsChart, type LegendItem } from "@/ui/charts";

export function ValueOverTimeChart({ paths, labels }: { paths: ReadonlyArray<PathResult | null>; labels: string[] }) {
  const legend: LegendItem[] = paths.flatMap((p, i) => (p ? [{ label: labels[i], color: PATH_COLORS[i], line: true, dashed: i === 2 }] : []));
  return (
    <div className="flex flex-col gap-2">
      <ChartLegend items={legend} />
      <PathsChart paths={paths.map((p, i) => ({ label: labels[i], points: p?.points ?? [] }))} height={230} />
    </div>
  );
}
