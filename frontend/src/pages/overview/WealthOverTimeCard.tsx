/** Wealth against the money put in over 1, 3, 5 years or all of it. */
import { memo, useMemo, useState } from "react";
import { derivedOf } from "@/state/portfolioQueries";
import { ASSET_CLASSES } from "@/engines/catalog";
import { fmtDate, todayIso } from "@/engines/dates";
import type { SeriesPoint, Track } from "@/engines/growth";
import { inrShort } from "@/engines/money";
import { Card, Segmented, SignedValue } from "@/ui";
import { ChartLegend } from "@/ui/charts/parts";
import { seriesOf, wealthSummary } from "@/ui/charts/scales";
import { WealthChart } from "@/ui/charts/WealthChart";
import { FIRST_WEALTH_YEARS, wealthTracks } from "./overviewFigures";

type Range = "1Y" | "3Y" | "5Y" | "All";
const RANGES: ReadonlyArray<{ value: Range; label: string }> = ["1Y", "3Y", "5Y", "All"].map((v) => ({ value: v as Range, label: v }));
const YEARS: Record<Range, number | null> = { "1Y": 1, "3Y": 3, "5Y": 5, All: null };
type Scope = "total" | "market";
const FIRST_RANGE = (Object.keys(YEARS) as Range[]).find((r) => YEARS[r] === FIRST_WEALTH_YEARS) ?? "3Y";
const NO_TRACKS: readonly Track[] = [];

const LEGEND = [
  { label: "Growth", color: "var(--primary)" },
  { label: "Money put in", color: "var(--contrib)", dashed: true },
];

export const WealthOverTimeCard = memo(function WealthOverTimeCard({
  tracks,
  excluded,
  first,
}: {
  /** The live tracks, once built: the ranges other than the first are worked out from them. */
  tracks: readonly Track[] | undefined;
  excluded: readonly string[];
  /** The points of the first range, every asset counted, when worked out or kept already. */
  first: readonly SeriesPoint[] | undefined;
}) {
  const [range, setRange] = useState<Range>(FIRST_RANGE);
  const [scope, setScope] = useState<Scope>("total");
  const asOf = todayIso();
  const hasExcluded = excluded.length > 0;
  const leaveOut = scope === "market" && hasExcluded;
  const shown = useMemo(() => (tracks ? derivedOf(tracks, `wealthTracks:${leaveOut ? excluded.join(",") : ""}`, () => wealthTracks(tracks, excluded, leaveOut)) : NO_TRACKS), [tracks, excluded, leaveOut]);
  // Kept with the tracks: a revisit draws the same points from memory.
  const points = useMemo(() => {
    if (range === FIRST_RANGE && !leaveOut && first) return first;
    return tracks ? derivedOf(shown, `wealthPoints:${asOf}:${range}`, () => seriesOf(shown, asOf, YEARS[range])) : undefined;
  }, [range, leaveOut, first, tracks, shown, asOf]);
  const s = wealthSummary(points ?? [], asOf);
  const labels = ASSET_CLASSES.filter((c) => excluded.includes(c.key)).map((c) => c.label.toLowerCase());

  const sub = !points ? (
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
      {points ? <WealthChart tracks={shown} asOf={asOf} years={YEARS[range]} points={points} stacked height={240} /> : <div style={{ height: 240 }} />}
    </Card>
  );
});
