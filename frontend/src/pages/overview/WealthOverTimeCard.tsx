/** Wealth against the money put in over 1, 3, 5 years or all of it. */
import { memo, useMemo, useState } from "react";
import { derivedOf } from "@/state/portfolioQueries";
import { ASSET_CLASSES } from "@/engines/catalog";
import { fmtDate, todayIso } from "@/engines/dates";
import type { Track } from "@/engines/growth";
import { inrShort } from "@/engines/money";
import { Card, Segmented, SignedValue } from "@/ui";
import { ChartLegend } from "@/ui/charts/parts";
import { seriesOf, wealthSummary } from "@/ui/charts/scales";
import { WealthChart } from "@/ui/charts/WealthChart";

type Range = "1Y" | "3Y" | "5Y" | "All";
const RANGES: ReadonlyArray<{ value: Range; label: string }> = ["1Y", "3Y", "5Y", "All"].map((v) => ({ value: v as Range, label: v }));
const YEARS: Record<Range, number | null> = { "1Y": 1, "3Y": 3, "5Y": 5, All: null };
type Scope = "total" | "market";

const LEGEND = [
  { label: "Growth", color: "var(--primary)" },
  { label: "Money put in", color: "var(--contrib)", dashed: true },
];

export const WealthOverTimeCard = memo(function WealthOverTimeCard({ tracks, excluded }: { tracks: readonly Track[] | undefined; excluded: readonly string[] }) {
  const [range, setRange] = useState<Range>("3Y");
  const [scope, setScope] = useState<Scope>("total");
  const asOf = todayIso();
  const hasExcluded = excluded.length > 0;
  // Kept with the tracks: a revisit draws the same points from memory.
  const leftOut = scope === "market" && hasExcluded ? excluded.join(",") : "";
  const shown = useMemo(() => {
    const pick = () => {
      const assets = (tracks ?? []).filter((t) => !t.liability);
      return leftOut ? assets.filter((t) => !excluded.includes(t.bucket)) : assets;
    };
    return tracks ? derivedOf(tracks, `wealthTracks:${leftOut}`, pick) : pick();
  }, [tracks, leftOut, excluded]);
  const points = useMemo(
    () => (tracks ? derivedOf(shown, `wealthPoints:${asOf}:${range}`, () => seriesOf(shown, asOf, YEARS[range])) : []),
    [tracks, shown, asOf, range],
  );
  const s = wealthSummary(points, asOf);
  const labels = ASSET_CLASSES.filter((c) => excluded.includes(c.key)).map((c) => c.label.toLowerCase());

  const sub = !tracks ? (
    "Loading…"
  ) : (
    <>
      {s.rise >= 0 ? "Up" : "Down"} {inrShort(Math.abs(s.rise))} since {fmtDate(s.from)}: {inrShort(s.putIn)} you put in,{" "}
      <SignedValue value={s.rise - s.putIn}>{inrShort(Math.abs(s.rise - s.putIn))}</SignedValue> growth
    </>
  );

  return (
    <Card
      title="Wealth over time"
      sub={sub}
      right={
        <div className="flex flex-wrap justify-end gap-2">
          {hasExcluded && (
            <Segmented
              value={scope}
              onChange={setScope}
              options={[
                { value: "total", label: "Total" },
                { value: "market", label: "Market only" },
              ]}
            />
          )}
          <Segmented value={range} onChange={setRange} options={RANGES} />
        </div>
      }
      pad
    >
      <div className="mb-2 flex flex-wrap items-center justify-between gap-2">
        <ChartLegend items={LEGEND} />
        {hasExcluded && (
          <span className="text-[12px] text-faint">
            {scope === "total" ? "Total includes " : "Market only: leaves out "}
            {labels.join(", ")}
          </span>
        )}
      </div>
      <WealthChart tracks={shown} asOf={asOf} years={YEARS[range]} points={points} stacked height={240} />
    </Card>
  );
});
