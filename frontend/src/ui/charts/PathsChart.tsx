/** Up to three value paths of one holding side by side (what it did, what it might have done). */
import { memo, useCallback, useId } from "react";
import { fmtDate } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { ChartEmpty, ChartTooltipBox, ChartTooltipRow, PATH_COLORS } from "./parts";
import { AreaMark, Fade, LineMark, Plot } from "./Plot";
import { moneyTicks, monthTick } from "./scales";

export interface ValuePath {
  label: string;
  points: ReadonlyArray<{ date: string; value: number }>;
}

const MARGIN = { top: 8, right: 8 };

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const PathsChart = memo(function PathsChart({ paths, height = 240 }: { paths: ReadonlyArray<ValuePath>; height?: number }) {
  const gradient = useId();
  const first = paths[0]?.points ?? [];
  // Each path's value at the first path's points.
  const values = paths.slice(0, 3).map((p) => first.map((_, i) => p.points[i]?.value));
  const xLabel = useCallback((i: number) => monthTick(first[i].date), [first]);
  const tooltip = useCallback(
    (i: number) => (
      <ChartTooltipBox title={fmtDate(first[i].date)}>
        {paths.slice(0, 3).map((p, n) => {
          const v = p.points[i]?.value;
          return <ChartTooltipRow key={n} label={p.label} color={PATH_COLORS[n]} value={v === undefined ? "—" : inr(v)} />;
        })}
      </ChartTooltipBox>
    ),
    [paths, first],
  );
  if (first.length < 2) return <ChartEmpty height={height}>Not enough history to chart yet.</ChartEmpty>;
  const all = values.flat();
  const least = Math.min(...all.filter((v): v is number => typeof v === "number"));
  const ticks = moneyTicks(all, { from: Math.floor(0.85 * least) });
  return (
    <Plot
      kind="PathsChart"
      height={height}
      margin={MARGIN}
      count={first.length}
      yTicks={ticks}
      yLabel={inrShort}
      xLabel={xLabel}
      xGap={36}
      tooltip={tooltip}
      defs={<Fade id={gradient} color={PATH_COLORS[0]} from={0.18} to={0.02} />}
    >
      {(g) => (
        <>
          <AreaMark g={g} values={first.map((p) => p.value)} curve="monotone" stroke={PATH_COLORS[0]} strokeWidth={1.9} fill={`url(#${gradient})`} />
          {values[1] && <LineMark g={g} values={values[1]} curve="monotone" stroke={PATH_COLORS[1]} strokeWidth={1.7} />}
          {values[2] && <LineMark g={g} values={values[2]} curve="monotone" stroke={PATH_COLORS[2]} strokeWidth={1.7} dash="5 3" />}
        </>
      )}
    </Plot>
  );
});
