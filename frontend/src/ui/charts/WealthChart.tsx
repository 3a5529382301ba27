/** Wealth against the money put in, month by month. */
import { memo, useCallback, useId, useMemo } from "react";
import { fmtDate } from "@/engines/dates";
import type { SeriesPoint, Track } from "@/engines/growth";
import { inr, inrShort } from "@/engines/money";
import { SignedValue } from "../controls";
import { ChartEmpty, ChartTooltipBox, ChartTooltipRow } from "./parts";
import { AreaMark, Fade, LineMark, Plot } from "./Plot";
import { hasMoney, moneyTicks, monthTick, seriesOf } from "./scales";

interface WealthPoint extends SeriesPoint {
  /** Money put in as drawn: after more came out than went in, the line rests on 0. */
  putIn: number;
  growth: number;
  base: number;
  gain: number;
}

const MARGIN = { top: 22, right: 8 };
const STACKED_MARGIN = { top: 22, right: 56 };

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const WealthChart = memo(function WealthChart({
  tracks,
  asOf,
  years,
  height = 230,
  stacked = false,
  points: given,
}: {
  tracks: ReadonlyArray<Track>;
  asOf: string;
  years?: number | null;
  height?: number;
  stacked?: boolean;
  /** The month-end points when the caller has them already (they must be `seriesOf` the same tracks). */
  points?: ReadonlyArray<SeriesPoint>;
}) {
  const gradient = useId();
  const points = useMemo<WealthPoint[]>(
    () =>
      (given ?? seriesOf(tracks, asOf, years)).map((p) => {
        const putIn = Math.max(0, p.invested);
        const base = Math.max(0, Math.min(p.assets, putIn));
        return { ...p, putIn, growth: p.assets - p.invested, base, gain: Math.max(p.assets - base, 0) };
      }),
    [given, tracks, asOf, years],
  );
  const values = points.flatMap((p) => [p.assets, p.putIn]);
  const xLabel = useCallback((i: number) => monthTick(points[i].date), [points]);
  const tooltip = useCallback(
    (i: number) => {
      const p = points[i];
      return (
        <ChartTooltipBox title={fmtDate(p.date)}>
          <ChartTooltipRow label="Wealth" value={inr(p.assets)} bold />
          <ChartTooltipRow label="Money put in" value={inr(p.invested)} />
          <ChartTooltipRow label="Growth" value={<SignedValue value={p.growth}>{inr(Math.abs(p.growth))}</SignedValue>} />
        </ChartTooltipBox>
      );
    },
    [points],
  );
  if (points.length < 2 || !hasMoney(values)) return <ChartEmpty height={height}>Your wealth chart appears once there is some history.</ChartEmpty>;
  const last = points[points.length - 1];
  const ticks = moneyTicks(values);

  return (
    <Plot
      kind="WealthChart"
      height={height}
      margin={stacked ? STACKED_MARGIN : MARGIN}
      count={points.length}
      yTicks={ticks}
      yLabel={inrShort}
      xLabel={xLabel}
      xGap={36}
      tooltip={tooltip}
      label={`Wealth ${inrShort(last.assets)}, money put in ${inrShort(last.invested)}`}
      defs={<Fade id={gradient} color="var(--primary)" from={0.22} to={0.02} />}
    >
      {(g) =>
        stacked ? (
          <>
            <AreaMark
              g={g}
              values={points.map((p) => p.base)}
              curve="stepAfter"
              stroke="var(--contrib)"
              dash="4 3"
              fill="var(--contrib)"
              fillOpacity={0.14}
            />
            <AreaMark
              g={g}
              values={points.map((p) => p.gain)}
              base={points.map((p) => p.base)}
              curve="monotone"
              stroke="var(--primary)"
              strokeWidth={1.75}
              fill={`url(#${gradient})`}
            />
            <circle cx={g.x(points.length - 1)} cy={g.y(last.assets)} r={4} fill="var(--primary)" stroke="var(--surface)" strokeWidth={2} />
            <text x={g.x(points.length - 1)} y={g.y(last.assets) - 10} textAnchor="middle" fontSize={11.5} fontWeight={600} fill="var(--ink)">
              {inrShort(last.assets)}
            </text>
          </>
        ) : (
          <>
            <AreaMark g={g} values={points.map((p) => p.assets)} curve="monotone" stroke="var(--primary)" strokeWidth={1.75} fill={`url(#${gradient})`} />
            <LineMark g={g} values={points.map((p) => p.putIn)} curve="stepAfter" stroke="var(--contrib)" dash="4 3" />
          </>
        )
      }
    </Plot>
  );
});
