/** Up to three value paths of one holding side by side (what it did, what it might have done). */
import { memo, useId } from "react";
import { Area, CartesianGrid, ComposedChart, Line, Tooltip, XAxis, YAxis } from "recharts";
import { fmtDate } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { AXIS, ChartBox, ChartEmpty, ChartTooltipBox, ChartTooltipRow, GRID, PATH_COLORS, pointOf } from "./parts";
import { axisOf, moneyTicks, monthTick } from "./scales";

export interface ValuePath {
  label: string;
  points: ReadonlyArray<{ date: string; value: number }>;
}

interface Row {
  date: string;
  p0: number;
  p1?: number;
  p2?: number;
}

// Drawn again only when what it shows changes: a screen drawn again with the same data keeps its chart.
export const PathsChart = memo(function PathsChart({ paths, height = 240 }: { paths: ReadonlyArray<ValuePath>; height?: number }) {
  const gradient = useId();
  const first = paths[0]?.points ?? [];
  if (first.length < 2) return <ChartEmpty height={height}>Not enough history to chart yet.</ChartEmpty>;
  const rows: Row[] = first.map((p, i) => ({ date: p.date, p0: p.value, p1: paths[1]?.points[i]?.value, p2: paths[2]?.points[i]?.value }));
  const values = rows.flatMap((r) => [r.p0, r.p1, r.p2]);
  const least = Math.min(...values.filter((v): v is number => typeof v === "number"));
  const axis = axisOf(moneyTicks(values, { from: Math.floor(0.85 * least) }));
  return (
    <div style={{ height }}>
      <ChartBox kind="PathsChart" height={height}>
        <ComposedChart data={rows} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
          <defs>
            <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor={PATH_COLORS[0]} stopOpacity={0.18} />
              <stop offset="100%" stopColor={PATH_COLORS[0]} stopOpacity={0.02} />
            </linearGradient>
          </defs>
          <CartesianGrid {...GRID} />
          <XAxis dataKey="date" tickFormatter={monthTick} minTickGap={36} {...AXIS} />
          <YAxis tickFormatter={(v: number) => inrShort(v)} width={66} {...axis} {...AXIS} />
          <Tooltip
            isAnimationActive={false}
            content={({ active, payload }) => {
              const r = active ? pointOf<Row>(payload) : null;
              if (!r) return null;
              const values = [r.p0, r.p1, r.p2];
              return (
                <ChartTooltipBox title={fmtDate(r.date)}>
                  {paths.slice(0, 3).map((p, i) => (
                    <ChartTooltipRow key={i} label={p.label} color={PATH_COLORS[i]} value={values[i] === undefined ? "—" : inr(values[i])} />
                  ))}
                </ChartTooltipBox>
              );
            }}
          />
          <Area dataKey="p0" type="monotone" stroke={PATH_COLORS[0]} strokeWidth={1.9} fill={`url(#${gradient})`} isAnimationActive={false} />
          {paths.length > 1 && <Line dataKey="p1" type="monotone" stroke={PATH_COLORS[1]} strokeWidth={1.7} dot={false} isAnimationActive={false} />}
          {paths.length > 2 && (
            <Line dataKey="p2" type="monotone" stroke={PATH_COLORS[2]} strokeWidth={1.7} strokeDasharray="5 3" dot={false} isAnimationActive={false} />
          )}
        </ComposedChart>
      </ChartBox>
    </div>
  );
});
