/** "Value over time": the holding's growth track against the money put in. */
import { useGrowthTracks } from "@/state/portfolioQueries";
import { todayIso } from "@/engines/dates";
import { Card, Loading } from "@/ui";
import { ChartLegend, WealthChart } from "@/ui/charts";

const LEGEND = [
  { label: "Value", color: "var(--primary)", line: true },
  { label: "Money put in", color: "var(--contrib)", line: true, dashed: true },
];

export function ValueOverTime({ trackKey }: { trackKey: string }) {
  const tracks = useGrowthTracks(null);
  const track = tracks.data?.tracks.find((t) => t.key === trackKey);
  return (
    <Card title="Value over time" sub={track?.estimated ? "Estimated between the balances you record" : undefined} right={<ChartLegend items={LEGEND} />} pad>
      {tracks.isPending ? <Loading /> : track ? <WealthChart tracks={[track]} asOf={todayIso()} /> : <p className="text-muted">Nothing to draw yet.</p>}
    </Card>
  );
}
