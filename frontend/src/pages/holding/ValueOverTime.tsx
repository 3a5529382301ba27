/** "Value over time": the holding's growth track against the money put in. */
import { useMemo } from "react";
import { useGrowthTracks } from "@/state/portfolioQueries";
import { todayIso } from "@/engines/dates";
import { Card, Loading } from "@/ui";
import { ChartLegend, hasMoney, seriesOf, WealthChart } from "@/ui/charts";

const LEGEND = [
  { label: "Value", color: "var(--primary)", line: true },
  { label: "Money put in", color: "var(--contrib)", line: true, dashed: true },
];

export function ValueOverTime({ trackKey }: { trackKey: string }) {
  const tracks = useGrowthTracks(null);
  const track = tracks.data?.tracks.find((t) => t.key === trackKey);
  const asOf = todayIso();
  const points = useMemo(() => (track ? seriesOf([track], asOf) : []), [track, asOf]);
  // An empty chart shows its empty state alone, without a legend of lines it does not draw.
  const drawn = points.length >= 2 && hasMoney(points.flatMap((p) => [p.assets, p.invested]));
  return (
    <Card
      title="Value over time"
      sub={track?.estimated ? "Estimated between the balances you record" : undefined}
      right={drawn ? <ChartLegend items={LEGEND} /> : undefined}
      pad
    >
      {tracks.isPending ? <Loading /> : track ? <WealthChart tracks={[track]} asOf={asOf} points={points} /> : <p className="text-muted">Nothing to draw yet.</p>}
    </Card>
  );
}
