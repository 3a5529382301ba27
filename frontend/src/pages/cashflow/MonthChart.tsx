import type { MonthRow } from "@/engines/growth";
import { inrShort } from "@/engines/money";
import { axisMoney, ChartEmpty, hasMoney, LEAST_MONEY_STEP, niceTicks } from "@/ui/charts";
import { useBoxWidth } from "@/ui/charts/useBoxWidth";
import { monthLong, monthShort } from "./monthText";
import { EARNED, FELL, FROM_INCOME, NOT_FROM_INCOME } from "./SplitBar";

const HEIGHT = 270;
const TOP = 22;
const BOTTOM = 26;
const LEFT = 60;
const RIGHT = 8;

const partsOf = (r: MonthRow) =>
  [
    { v: r.earned, color: r.earned < 0 ? FELL : EARNED },
    { v: r.fromIncome, color: FROM_INCOME },
    { v: r.notFromIncome, color: NOT_FROM_INCOME },
  ].filter((p) => Math.abs(p.v) >= 0.5);

/** How much net worth moved each month: stacked parts above and below zero; a click picks the month. */
export function MonthChart({ rows, selected, onSelect }: { rows: ReadonlyArray<MonthRow>; selected: string; onSelect: (key: string) => void }) {
  // Drawn at the width it was last drawn at, so a revisit draws it once; until a box has been
  // measured (a page without layout), at a usual width.
  const [ref, measured] = useBoxWidth(`month-chart:${HEIGHT}`);
  const width = measured > 0 ? Math.max(200, measured) : 720;
  // A year with nothing in it has no scale to draw: an axis of ₹0 labels would only show noise.
  if (!hasMoney(rows.flatMap((r) => [r.earned, r.fromIncome, r.notFromIncome]))) {
    return <ChartEmpty height={HEIGHT}>Month-by-month changes appear once there is some history.</ChartEmpty>;
  }
  const up = Math.max(1, ...rows.map((r) => partsOf(r).reduce((s, p) => s + Math.max(0, p.v), 0))) * 1.12;
  const down = Math.min(0, ...rows.map((r) => partsOf(r).reduce((s, p) => s + Math.min(0, p.v), 0)));
  const ticks = niceTicks(up, down, 4, LEAST_MONEY_STEP);
  const lo = ticks[0];
  const hi = ticks[ticks.length - 1];
  const plotH = HEIGHT - TOP - BOTTOM;
  const y = (v: number) => TOP + ((hi - v) / (hi - lo || 1)) * plotH;
  const plotW = width - LEFT - RIGHT;
  const col = plotW / Math.max(rows.length, 6);
  const barW = Math.min(40, col * 0.55);
  return (
    <div ref={ref} className="w-full">
      <svg width={width} height={HEIGHT} role="img" aria-label="Net worth change by month" className="block">
        {ticks.map((t) => (
          <g key={t}>
            <line x1={LEFT} x2={width - RIGHT} y1={y(t)} y2={y(t)} stroke={t === 0 ? "var(--rule)" : "var(--line)"} strokeWidth={t === 0 ? 1.5 : 1} />
            <text x={LEFT - 8} y={y(t)} dy="0.32em" textAnchor="end" fontSize={11} fill="var(--muted)">
              {axisMoney(t)}
            </text>
          </g>
        ))}
        {rows.map((r, i) => {
          const cx = LEFT + col * i + col / 2;
          let pos = 0;
          let neg = 0;
          const tip = `${monthLong(r.key)}${r.partial ? " so far" : ""}: ${r.change < 0 ? "▼" : "▲"} ${inrShort(Math.abs(r.change))} · earned ${inrShort(r.earned)} · from income ${inrShort(r.fromIncome)} · not from income ${inrShort(r.notFromIncome)}${Math.abs(r.corrected) >= 0.5 ? ` · balances corrected ${inrShort(r.corrected)}` : ""}`;
          const top = y(Math.max(0, ...[0, r.change]));
          return (
            <g key={r.key} opacity={r.partial ? 0.55 : 1} onClick={() => onSelect(r.key)} className="cursor-pointer">
              <title>{tip}</title>
              <rect x={cx - col / 2} y={TOP} width={col} height={plotH} fill="transparent" />
              {partsOf(r).map((p, n) => {
                const from = p.v >= 0 ? pos : neg;
                const to = from + p.v;
                if (p.v >= 0) pos = to;
                else neg = to;
                const y1 = y(Math.max(from, to));
                const h = Math.max(1, Math.abs(y(from) - y(to)));
                return <rect key={n} x={cx - barW / 2} y={y1} width={barW} height={h} fill={p.color} />;
              })}
              {r.key === selected && (
                <rect x={cx - barW / 2 - 3} y={Math.min(y(pos), top) - 3} width={barW + 6} height={Math.abs(y(neg) - y(pos)) + 6} fill="none" stroke="var(--ink)" strokeWidth={1.5} rx={3} />
              )}
              {col >= 58 && (
                <text x={cx} y={y(pos) - 6} textAnchor="middle" fontSize={11} fill={r.change < 0 ? "var(--loss)" : "var(--ink-2)"}>
                  {inrShort(r.change)}
                </text>
              )}
              <text x={cx} y={HEIGHT - 8} textAnchor="middle" fontSize={11} fill="var(--muted)">
                {monthShort(r.key)}
                {r.partial ? " · so far" : ""}
              </text>
            </g>
          );
        })}
      </svg>
    </div>
  );
}
