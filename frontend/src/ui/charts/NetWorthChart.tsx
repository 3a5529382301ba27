/** Net worth against the family's own money in, with loan draws marked. */
import { memo, useId, useMemo } from "react";
import { Area, CartesianGrid, ComposedChart, Line, ReferenceDot, ReferenceLine, Tooltip, XAxis, YAxis } from "recharts";
import { fmtDate } from "@/engines/dates";
import { monthlySeries, type Track } from "@/engines/growth";
import { inr, inrShort } from "@/engines/money";
import { SignedValue } from "../controls";
import { loanMarks } from "./netWorthMarks";
import { AXIS, ChartBox, ChartEmpty, ChartTooltipBox, ChartTooltipRow, GRID, pointOf } from "./parts";
import { axisMoney, LEAST_MONEY_STEP, monthTick, niceTicks, rangeStart } from "./scales";

interface NetPoint {
  date: string;
  net: number;
  own: number;
  assets: number;
  owed: number;
}

interface Drawn {
  points: NetPoint[];
  marks: ReturnType<typeof loanMarks>;
  ticks: number[];
}

// The tracks stay the same objects while their load is cached, so the month-end points of a
// range are kept with them: a revisit draws from memory.
const drawn = new WeakMap<object, WeakMap<object, Map<string, Drawn>>>();

function keptPoints(assets: object, loans: object, key: string, build: () => Drawn): Drawn {
  let byLoans = drawn.get(assets);
  if (!byLoans) drawn.set(assets, (byLoans = new WeakMap()));
  let byKey = byLoans.get(loans);
  if (!byKey) byLoans.set(loans, (byKey = new Map()));
  let kept = byKey.get(key);
  if (!kept) byKey.set(key, (kept = build()));
  return kept;
}

/** The chart's month-end points, loan marks and axis ticks, kept with the tracks they come from. */
export function netWorthPoints(assets: ReadonlyArray<Track>, loans: ReadonlyArray<Track>, asOf: string, years?: number | null): Drawn {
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

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const NetWorthChart = memo(function NetWorthChart({
  assets,
  loans,
  asOf,
  years,
  height = 260,
}: {
  assets: ReadonlyArray<Track>;
  loans: ReadonlyArray<Track>;
  asOf: string;
  years?: number | null;
  height?: number;
}) {
  const gradient = useId();
  const { points, marks, ticks } = useMemo(() => netWorthPoints(assets, loans, asOf, years), [assets, loans, asOf, years]);
  if (points.length < 2) return <ChartEmpty height={height}>Your net worth chart appears once there is some history.</ChartEmpty>;
  const last = points[points.length - 1];

  return (
    <div style={{ height }} role="img" aria-label={`Net worth ${inrShort(last.net)}`}>
      <ChartBox kind="NetWorthChart" height={height}>
        <ComposedChart data={points} margin={{ top: 30, right: 16, bottom: 0, left: 0 }}>
          <defs>
            <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor="var(--primary)" stopOpacity={0.22} />
              <stop offset="100%" stopColor="var(--primary)" stopOpacity={0.02} />
            </linearGradient>
          </defs>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="date" tickFormatter={monthTick} minTickGap={36} {...AXIS} />
          <YAxis ticks={ticks} domain={[ticks[0], ticks[ticks.length - 1]]} tickFormatter={axisMoney} width={66} {...AXIS} />
          <Tooltip
            isAnimationActive={false}
            content={({ active, payload }) => {
              const p = active ? pointOf<NetPoint>(payload) : null;
              if (!p) return null;
              return (
                <ChartTooltipBox title={fmtDate(p.date)}>
                  <ChartTooltipRow label="Net worth" value={inr(p.net)} bold />
                  <ChartTooltipRow label="Your own money in" value={inr(p.own)} />
                  <ChartTooltipRow label="Your money earned" value={<SignedValue value={p.net - p.own}>{inr(Math.abs(p.net - p.own))}</SignedValue>} />
                  {p.owed > 0 && <ChartTooltipRow label="Assets · loans" value={`${inrShort(p.assets)} · ${inrShort(p.owed)}`} />}
                </ChartTooltipBox>
              );
            }}
          />
          <Area dataKey="net" type="monotone" stroke="var(--primary)" strokeWidth={1.75} fill={`url(#${gradient})`} isAnimationActive={false} />
          <Line dataKey="own" type="stepAfter" stroke="var(--contrib)" strokeDasharray="4 3" dot={false} isAnimationActive={false} />
          {marks.map((m, i) => (
            <ReferenceLine
              key={`${m.date}-${i}`}
              x={m.date}
              stroke="var(--faint)"
              strokeDasharray="2 3"
              label={{ value: m.label, position: "insideTopLeft", fontSize: 11, fill: "var(--muted)", dy: i % 2 ? 16 : 0 }}
            />
          ))}
          {marks.map((m, i) => (
            <ReferenceDot
              key={`d-${m.date}-${i}`}
              x={m.date}
              y={ticks[0]}
              r={0}
              shape={(props: { cx?: number; cy?: number }) => (
                <rect
                  x={(props.cx ?? 0) - 4}
                  y={(props.cy ?? 0) - 4}
                  width={8}
                  height={8}
                  fill="var(--faint)"
                  transform={`rotate(45 ${props.cx ?? 0} ${props.cy ?? 0})`}
                />
              )}
            />
          ))}
          <ReferenceDot
            x={last.date}
            y={last.net}
            r={4}
            fill="var(--primary)"
            stroke="var(--surface)"
            strokeWidth={2}
            label={{ value: inrShort(last.net), position: "insideBottomLeft", fontSize: 11.5, fill: "var(--ink)", fontWeight: 600, dx: -60, dy: -8 }}
          />
        </ComposedChart>
      </ChartBox>
    </div>
  );
});
