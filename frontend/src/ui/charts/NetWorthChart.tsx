/** Net worth against the family's own money in, with loan draws marked. */
import { memo, useCallback, useId } from "react";
import { fmtDate } from "@/engines/dates";
import { monthlySeries, type Track } from "@/engines/growth";
import { inr, inrShort } from "@/engines/money";
import { SignedValue } from "../controls";
import { loanMarks } from "./netWorthMarks";
import { ChartEmpty, ChartTooltipBox, ChartTooltipRow } from "./parts";
import { AreaMark, Fade, LineMark, Plot } from "./Plot";
import { axisMoney, LEAST_MONEY_STEP, monthTick, niceTicks, rangeStart } from "./scales";

interface NetPoint {
  date: string;
  net: number;
  own: number;
  assets: number;
  owed: number;
}

export interface NetWorthDrawn {
  points: NetPoint[];
  marks: ReturnType<typeof loanMarks>;
  ticks: number[];
}

// The tracks stay the same objects while their load is cached, so the month-end points of a
// range are kept with them: a revisit draws from memory.
const drawn = new WeakMap<object, WeakMap<object, Map<string, NetWorthDrawn>>>();

function keptPoints(assets: object, loans: object, key: string, build: () => NetWorthDrawn): NetWorthDrawn {
  let byLoans = drawn.get(assets);
  if (!byLoans) drawn.set(assets, (byLoans = new WeakMap()));
  let byKey = byLoans.get(loans);
  if (!byKey) byLoans.set(loans, (byKey = new Map()));
  let kept = byKey.get(key);
  if (!kept) byKey.set(key, (kept = build()));
  return kept;
}

/** The chart's month-end points, loan marks and axis ticks, kept with the tracks they come from. */
export function netWorthPoints(assets: ReadonlyArray<Track>, loans: ReadonlyArray<Track>, asOf: string, years?: number | null): NetWorthDrawn {
  return keptPoints(assets, loans, `${asOf}:${years ?? "all"}`, () => {
    const from = rangeStart(assets, asOf, years);
    const pts: NetPoint[] = monthlySeries([...assets, ...loans], from, asOf).map((p) => ({
      date: p.date,
      net: p.assets - p.liabilities,
      own: p.invested - p.liabilities,
      assets: p.assets,
      owed: p.liabilities,
    }));
    const values = pts.flatMap((p) => [p.net, p.own]);
    return {
      points: pts,
      marks: loanMarks(loans, pts, from, asOf),
      ticks: niceTicks(Math.max(0, ...values), Math.min(0, ...values), 4, LEAST_MONEY_STEP),
    };
  });
}

const MARGIN = { top: 30, right: 16 };

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
// It takes its points worked out (`netWorthPoints`), or kept from when they were.
export const NetWorthChart = memo(function NetWorthChart({ drawn, height = 260 }: { drawn: NetWorthDrawn; height?: number }) {
  const gradient = useId();
  const { points, marks, ticks } = drawn;
  const xLabel = useCallback((i: number) => monthTick(points[i].date), [points]);
  const tooltip = useCallback(
    (i: number) => {
      const p = points[i];
      return (
        <ChartTooltipBox title={fmtDate(p.date)}>
          <ChartTooltipRow label="Net worth" value={inr(p.net)} bold />
          <ChartTooltipRow label="Your own money in" value={inr(p.own)} />
          <ChartTooltipRow label="Your money earned" value={<SignedValue value={p.net - p.own}>{inr(Math.abs(p.net - p.own))}</SignedValue>} />
          {p.owed > 0 && <ChartTooltipRow label="Assets · loans" value={`${inrShort(p.assets)} · ${inrShort(p.owed)}`} />}
        </ChartTooltipBox>
      );
    },
    [points],
  );
  if (points.length < 2) return <ChartEmpty height={height}>Your net worth chart appears once there is some history.</ChartEmpty>;
  const last = points[points.length - 1];
  const at = (date: string) => points.findIndex((p) => p.date === date);

  return (
    <Plot
      kind="NetWorthChart"
      height={height}
      margin={MARGIN}
      count={points.length}
      yTicks={ticks}
      yLabel={axisMoney}
      xLabel={xLabel}
      xGap={36}
      tooltip={tooltip}
      label={`Net worth ${inrShort(last.net)}`}
      defs={<Fade id={gradient} color="var(--primary)" from={0.22} to={0.02} />}
    >
      {(g) => {
        const end = g.x(points.length - 1);
        return (
          <>
            <AreaMark
              g={g}
              values={points.map((p) => p.net)}
              curve="monotone"
              stroke="var(--primary)"
              strokeWidth={1.75}
              fill={`url(#${gradient})`}
            />
            <LineMark g={g} values={points.map((p) => p.own)} curve="stepAfter" stroke="var(--contrib)" dash="4 3" />
            {marks.map((m, i) => {
              const x = g.x(Math.max(0, at(m.date)));
              return (
                <g key={`${m.date}-${i}`}>
                  <line x1={x} x2={x} y1={g.top} y2={g.bottom} stroke="var(--faint)" strokeDasharray="2 3" />
                  <text x={x + 5} y={g.top + 5 + (i % 2 ? 16 : 0)} dy="0.71em" fontSize={11} fill="var(--muted)">
                    {m.label}
                  </text>
                  <rect x={x - 4} y={g.bottom - 4} width={8} height={8} fill="var(--faint)" transform={`rotate(45 ${x} ${g.bottom})`} />
                </g>
              );
            })}
            <circle cx={end} cy={g.y(last.net)} r={4} fill="var(--primary)" stroke="var(--surface)" strokeWidth={2} />
            <text x={end - 60} y={g.y(last.net) - 12} fontSize={11.5} fontWeight={600} fill="var(--ink)">
              {inrShort(last.net)}
            </text>
          </>
        );
      }}
    </Plot>
  );
});
