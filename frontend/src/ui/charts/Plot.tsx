/**
 * The frame every chart draws in: its box, the money axis with its grid, the x labels, and the
 * tooltip of the point or bar under the pointer. The chart draws its own marks from the geometry.
 *
 * Drawn as plain SVG from the chart's own numbers: a chart costs a few milliseconds to put on
 * screen, so a revisit of a screen full of charts is not held up by them.
 */
import { useMemo, useState, type ReactNode } from "react";
import { useBoxWidth } from "./useBoxWidth";
import { areaPath, barPath, barWidth, geometry, linePath, shownLabels, stackBySign, type Curve, type Geometry, type Margin } from "./marks";

const TICK = { fontSize: 11.5, fill: "var(--muted)" } as const;

export interface PlotProps {
  /** Names the chart's kind, so a revisit starts at the width it was last drawn at. */
  kind: string;
  height: number;
  margin: Margin;
  /** Points (or bars, when `banded`) along x. */
  count: number;
  banded?: boolean;
  /** The money axis's ticks, lowest first; the axis runs from the first to the last. */
  yTicks: ReadonlyArray<number>;
  yLabel: (v: number) => string;
  /** The x label of each point or bar. */
  xLabel: (i: number) => string;
  /** Least room between two x labels; without it every label is written. */
  xGap?: number;
  /** What the tooltip says about the i-th point or bar; without it there is no tooltip. */
  tooltip?: (i: number) => ReactNode;
  /** The spoken name of the whole chart. */
  label?: string;
  /** Drawn under the marks (gradients). */
  defs?: ReactNode;
  children: (g: Geometry) => ReactNode;
}

export function Plot({ kind, height, margin, count, banded = false, yTicks, yLabel, xLabel, xGap, tooltip, label, defs, children }: PlotProps) {
  const [ref, width] = useBoxWidth(`${kind}:${height}`);
  const [hover, setHover] = useState<number | null>(null);
  const low = yTicks[0] ?? 0;
  const high = yTicks[yTicks.length - 1] ?? 1;
  const g = useMemo(() => geometry(width, height, margin, count, [low, high], banded), [width, height, margin, count, low, high, banded]);
  const labels = useMemo(() => {
    if (width <= 0) return [];
    const all = Array.from({ length: count }, (_, i) => xLabel(i));
    const shown = xGap === undefined ? all.map((_, i) => i) : shownLabels(g, all, xGap);
    return shown.map((i) => [i, all[i]] as const);
  }, [g, count, xLabel, xGap, width]);

  const at = hover !== null && hover < count ? hover : null;
  const tip = at !== null && tooltip ? tooltip(at) : null;
  const onLeft = at !== null && g.x(at) > width * 0.6;

  return (
    <div
      ref={ref}
      className="relative"
      style={{ height }}
      role={label ? "img" : undefined}
      aria-label={label}
      onMouseMove={
        tooltip
          ? (e) => {
              const box = e.currentTarget.getBoundingClientRect();
              setHover(g.indexAt(e.clientX - box.left));
            }
          : undefined
      }
      onMouseLeave={tooltip ? () => setHover(null) : undefined}
      // From the keyboard the tooltip starts on the latest point and the arrows walk the others.
      tabIndex={tooltip ? 0 : undefined}
      onFocus={tooltip ? () => setHover((h) => h ?? count - 1) : undefined}
      onBlur={tooltip ? () => setHover(null) : undefined}
      onKeyDown={
        tooltip
          ? (e) => {
              const step = e.key === "ArrowLeft" ? -1 : e.key === "ArrowRight" ? 1 : 0;
              if (!step) return;
              e.preventDefault();
              setHover((h) => Math.min(count - 1, Math.max(0, (h ?? count - 1) + step)));
            }
          : undefined
      }
    >
      {width > 0 && (
        // Out of the flow, so a drawing at the last width never holds a narrowing box open.
        <svg width={width} height={height} className="absolute top-0 left-0 overflow-visible" aria-hidden>
          {defs && <defs>{defs}</defs>}
          <g stroke="var(--line)">
            {yTicks.map((t) => (
              <line key={t} x1={g.left} x2={g.right} y1={g.y(t)} y2={g.y(t)} />
            ))}
          </g>
          <g {...TICK} textAnchor="end">
            {yTicks.map((t) => (
              <text key={t} x={g.left - 8} y={g.y(t)} dy="0.355em">
                {yLabel(t)}
              </text>
            ))}
          </g>
          <g {...TICK} textAnchor="middle">
            {labels.map(([i, text]) => (
              <text key={i} x={g.x(i)} y={g.bottom + 8} dy="0.71em">
                {text}
              </text>
            ))}
          </g>
          {at !== null &&
            (banded ? (
              <rect x={g.x(at) - g.step / 2} y={g.top} width={g.step} height={g.bottom - g.top} fill="var(--soft)" opacity={0.5} />
            ) : (
              <line x1={g.x(at)} x2={g.x(at)} y1={g.top} y2={g.bottom} stroke="var(--faint)" />
            ))}
          {children(g)}
        </svg>
      )}
      {tip && at !== null && (
        <div
          className="pointer-events-none absolute z-10"
          style={{ top: g.top, left: onLeft ? undefined : g.x(at) + 14, right: onLeft ? width - g.x(at) + 14 : undefined }}
        >
          {tip}
        </div>
      )}
    </div>
  );
}

/**
 * An area filled from `base` up to the values, its top edge stroked. `base` is a level (the plot's
 * floor unless given) or the series under it, which the values then stack on.
 */
export function AreaMark({
  g,
  values,
  base = g.floor,
  curve = "linear",
  stroke,
  strokeWidth = 1,
  dash,
  fill,
  fillOpacity,
}: {
  g: Geometry;
  values: ReadonlyArray<number>;
  base?: ReadonlyArray<number> | number;
  curve?: Curve;
  stroke: string;
  strokeWidth?: number;
  dash?: string;
  fill: string;
  fillOpacity?: number;
}) {
  const top = typeof base === "number" ? values : values.map((v, i) => v + (base[i] ?? 0));
  return (
    <>
      <path d={areaPath(g, top, curve, base)} fill={fill} fillOpacity={fillOpacity} stroke="none" />
      <path d={linePath(g, top, curve)} fill="none" stroke={stroke} strokeWidth={strokeWidth} strokeDasharray={dash} />
    </>
  );
}

/** A line through the values. */
export function LineMark({
  g,
  values,
  curve = "linear",
  stroke,
  strokeWidth = 1,
  dash,
  joinGaps = false,
}: {
  g: Geometry;
  values: ReadonlyArray<number | null | undefined>;
  curve?: Curve;
  stroke: string;
  strokeWidth?: number;
  dash?: string;
  joinGaps?: boolean;
}) {
  return <path d={linePath(g, values, curve, joinGaps)} fill="none" stroke={stroke} strokeWidth={strokeWidth} strokeDasharray={dash} />;
}

/** The area's gradient from the series' colour at the top to almost nothing at the foot. */
export function Fade({ id, color, from, to }: { id: string; color: string; from: number; to: number }) {
  return (
    <linearGradient id={id} x1="0" y1="0" x2="0" y2="1">
      <stop offset="0%" stopColor={color} stopOpacity={from} />
      <stop offset="100%" stopColor={color} stopOpacity={to} />
    </linearGradient>
  );
}

/** How one series of stacked bars is painted; each may vary by bar. */
export interface BarSeries {
  fill: string | ((i: number) => string);
  /** Rounds the bar's far end. */
  radius?: number;
  stroke?: (i: number) => string | undefined;
  dash?: (i: number) => string | undefined;
  opacity?: (i: number) => number | undefined;
}

const pick = <T,>(v: T | ((i: number) => T), i: number): T => (typeof v === "function" ? (v as (i: number) => T)(i) : v);

/** Bars of several series stacked by sign on each band: `rows[i][s]` is series s of bar i. */
export function StackedBars({ g, rows, series, gap = 0.1, max }: { g: Geometry; rows: ReadonlyArray<ReadonlyArray<number>>; series: ReadonlyArray<BarSeries>; gap?: number; max?: number }) {
  const w = barWidth(g, gap, max);
  return (
    <g>
      {stackBySign(rows).flatMap((segments, i) =>
        segments.map((s) => {
          const paint = series[s.series];
          return (
            <path
              key={`${i}:${s.series}`}
              d={barPath(g.x(i) - w / 2, w, g.y(s.from), g.y(s.to), paint.radius)}
              fill={pick(paint.fill, i)}
              fillOpacity={paint.opacity?.(i)}
              stroke={paint.stroke?.(i)}
              strokeDasharray={paint.dash?.(i)}
            />
          );
        }),
      )}
    </g>
  );
}

/** A level line across the plot, such as the zero line of bars that go both ways. */
export const Level = ({ g, value, stroke }: { g: Geometry; value: number; stroke: string }) => (
  <line x1={g.left} x2={g.right} y1={g.y(value)} y2={g.y(value)} stroke={stroke} />
);
