/** One holding's value over time with its trades, the money put in and up to two comparison paths. */
import { memo, useCallback, useId } from "react";
import { fmtDate } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { SignedValue } from "../controls";
import { ChartEmpty, ChartTooltipBox, ChartTooltipRow, PATH_COLORS } from "./parts";
import { AreaMark, Fade, LineMark, Plot } from "./Plot";
import { moneyTicks, monthTick } from "./scales";

export interface HoldingPoint {
  date: string;
  value: number;
  invested: number;
  /** "in" for a purchase, "out" for a sale, none without a trade. */
  trade?: "in" | "out" | null;
  p1?: number | null;
  p2?: number | null;
}

const MARGIN = { top: 8, right: 8 };

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const HoldingChart = memo(function HoldingChart({ points, labels, height = 340 }: { points: ReadonlyArray<HoldingPoint>; labels: ReadonlyArray<string>; height?: number }) {
  const gradient = useId();
  const hasP1 = points.some((p) => typeof p.p1 === "number");
  const hasP2 = points.some((p) => typeof p.p2 === "number");
  const xLabel = useCallback((i: number) => monthTick(points[i].date), [points]);
  const tooltip = useCallback(
    (i: number) => {
      const p = points[i];
      const gain = p.value - p.invested;
      return (
        <ChartTooltipBox title={fmtDate(p.date)}>
          <ChartTooltipRow label={labels[0]} value={inr(p.value)} bold />
          <ChartTooltipRow label="Money put in" value={inr(p.invested)} />
          <ChartTooltipRow label="Gain" value={<SignedValue value={gain}>{inr(Math.abs(gain))}</SignedValue>} />
          {hasP1 && labels[1] && <ChartTooltipRow label={labels[1]} color={PATH_COLORS[1]} value={typeof p.p1 === "number" ? inr(p.p1) : "—"} />}
          {hasP2 && labels[2] && <ChartTooltipRow label={labels[2]} color={PATH_COLORS[2]} value={typeof p.p2 === "number" ? inr(p.p2) : "—"} />}
        </ChartTooltipBox>
      );
    },
    [points, labels, hasP1, hasP2],
  );
  if (points.length < 2) return <ChartEmpty height={height}>Not enough history to chart yet.</ChartEmpty>;
  const low = Math.max(0, Math.floor(0.85 * Math.min(...points.map((p) => p.value))));
  // After more came out than went in, the money-put-in line rests on 0 rather than pull the axis below it.
  const putIn = points.map((p) => Math.max(0, p.invested));
  const ticks = moneyTicks([...points.flatMap((p) => [p.value, p.p1, p.p2]), ...putIn], { from: low });
  return (
    <Plot
      kind="HoldingChart"
      height={height}
      margin={MARGIN}
      count={points.length}
      yTicks={ticks}
      yLabel={inrShort}
      xLabel={xLabel}
      xGap={36}
      tooltip={tooltip}
      defs={<Fade id={gradient} color="var(--primary)" from={0.2} to={0.02} />}
    >
      {(g) => (
        <>
          <AreaMark g={g} values={points.map((p) => p.value)} stroke="var(--primary)" strokeWidth={1.75} fill={`url(#${gradient})`} />
          <LineMark g={g} values={putIn} curve="stepAfter" stroke="var(--contrib)" dash="4 3" />
          {hasP1 && <LineMark g={g} values={points.map((p) => p.p1)} curve="monotone" stroke={PATH_COLORS[1]} strokeWidth={1.6} joinGaps />}
          {hasP2 && <LineMark g={g} values={points.map((p) => p.p2)} curve="monotone" stroke={PATH_COLORS[2]} strokeWidth={1.6} dash="5 3" joinGaps />}
          {points.map((p, i) =>
            p.trade ? (
              <circle
                key={i}
                cx={g.x(i)}
                cy={g.y(p.value)}
                r={2.6}
                fill={p.trade === "out" ? "var(--surface)" : "var(--primary)"}
                stroke="var(--primary)"
                strokeWidth={1.4}
              />
            ) : null,
          )}
        </>
      )}
    </Plot>
  );
});
