/**
 * The shapes a chart draws, as pure functions of its geometry: where each point and bar falls,
 * the paths of areas and lines, which x labels fit, and how stacked bars pile up on either side
 * of zero. Kept apart from the components so they are tested by tables.
 */
import { area, curveLinear, curveMonotoneX, curveStepAfter, line, type CurveFactory } from "d3";

export type Curve = "linear" | "monotone" | "stepAfter";

const CURVES: Record<Curve, CurveFactory> = { linear: curveLinear, monotone: curveMonotoneX, stepAfter: curveStepAfter };

/** Space around the plot inside the chart's box, in pixels. */
export interface Margin {
  top: number;
  right: number;
  bottom?: number;
  left?: number;
}

/** The y axis's labels sit in this width left of the plot. */
export const Y_AXIS_WIDTH = 66;
/** The x axis's labels sit in this height below the plot. */
export const X_AXIS_HEIGHT = 30;

/** Where things fall inside a chart of a given size. */
export interface Geometry {
  width: number;
  height: number;
  /** The plot's edges. */
  left: number;
  right: number;
  top: number;
  bottom: number;
  /** How many points or bars the chart has along x. */
  count: number;
  /** Bars sit in bands; points run from the plot's left edge to its right. */
  banded: boolean;
  /** The width of one band (bars) or the step between two points. */
  step: number;
  /** The x of the i-th point, or the middle of the i-th band. */
  x(i: number): number;
  /** The level an area rests on: zero, or the axis's end nearest to it. */
  floor: number;
  /** The y of a value on the axis from `low` to `high`. */
  y(v: number): number;
  /** The point or band under a pixel's x, or null outside the plot. */
  indexAt(px: number): number | null;
}

export function geometry(width: number, height: number, margin: Margin, count: number, domain: readonly [number, number], banded: boolean): Geometry {
  const left = (margin.left ?? 0) + Y_AXIS_WIDTH;
  const right = Math.max(left + 1, width - margin.right);
  const top = margin.top;
  const bottom = Math.max(top + 1, height - (margin.bottom ?? 0) - X_AXIS_HEIGHT);
  const [low, high] = domain;
  const span = high - low || 1;
  const step = banded ? (right - left) / Math.max(1, count) : (right - left) / Math.max(1, count - 1);
  const x = banded ? (i: number) => left + (i + 0.5) * step : (i: number) => left + i * step;
  const y = (v: number) => bottom - ((v - low) / span) * (bottom - top);
  const indexAt = (px: number) => {
    if (count < 1 || px < left - step / 2 || px > right + step / 2) return null;
    const i = banded ? Math.floor((px - left) / step) : Math.round((px - left) / step);
    return Math.min(count - 1, Math.max(0, i));
  };
  const floor = Math.min(Math.max(0, low), high);
  return { width, height, left, right, top, bottom, count, banded, step, floor, x, y, indexAt };
}

/** The path of a line through the values; a missing value breaks the line unless `joinGaps`. */
export function linePath(g: Geometry, values: ReadonlyArray<number | null | undefined>, curve: Curve = "linear", joinGaps = false): string {
  const shown = values.map((v, i) => [i, v] as const).filter(([, v]) => !joinGaps || typeof v === "number");
  return (
    line<readonly [number, number | null | undefined]>()
      .defined(([, v]) => typeof v === "number" && Number.isFinite(v))
      .x(([i]) => g.x(i))
      .y(([, v]) => g.y(v as number))
      .curve(CURVES[curve])(shown) ?? ""
  );
}

/** The path of an area between `base` (0 by default) and the values. */
export function areaPath(
  g: Geometry,
  values: ReadonlyArray<number>,
  curve: Curve = "linear",
  base: ReadonlyArray<number> | number = 0,
): string {
  const baseOf = typeof base === "number" ? () => base : (i: number) => base[i] ?? 0;
  return (
    area<number>()
      .x((_, i) => g.x(i))
      .y0((_, i) => g.y(baseOf(i)))
      .y1((v) => g.y(v))
      .curve(CURVES[curve])(values as number[]) ?? ""
  );
}

/**
 * Which x labels to write: from the last one back, each at least `gap` pixels clear of the next
 * one written, so the latest point is always labelled. Label widths are estimated from their
 * length at the axis's 11.5 px type, which keeps drawing free of text measurement.
 */
export function shownLabels(g: Geometry, labels: ReadonlyArray<string>, gap: number): number[] {
  const width = (s: string) => s.length * 6.4;
  const shown: number[] = [];
  let edge = Infinity;
  for (let i = labels.length - 1; i >= 0; i--) {
    if (!labels[i]) continue;
    const half = width(labels[i]) / 2;
    const x = g.x(i);
    if (x + half + gap <= edge || shown.length === 0) {
      if (x - half < 0) break;
      shown.push(i);
      edge = x - half;
    }
  }
  return shown.reverse();
}

/** One segment of a stacked bar: from `from` to `to` on the value axis. */
export interface Segment {
  series: number;
  from: number;
  to: number;
}

/**
 * Stacks each bar's values by sign, in series order: positives pile up from zero, negatives pile
 * down from it, so a bar with both shows money in above the line and out below.
 */
export function stackBySign(rows: ReadonlyArray<ReadonlyArray<number>>): Segment[][] {
  return rows.map((values) => {
    let up = 0;
    let down = 0;
    const out: Segment[] = [];
    values.forEach((v, series) => {
      if (!Number.isFinite(v) || v === 0) return;
      if (v > 0) {
        out.push({ series, from: up, to: up + v });
        up += v;
      } else {
        out.push({ series, from: down, to: down + v });
        down += v;
      }
    });
    return out;
  });
}

/** A bar's rectangle, its far end rounded by `r` (the top when it rises, the bottom when it falls). */
export function barPath(x: number, width: number, y0: number, y1: number, r = 0): string {
  const top = Math.min(y0, y1);
  const h = Math.abs(y1 - y0);
  const rr = Math.min(r, width / 2, h);
  const right = x + width;
  const bottom = top + h;
  if (rr <= 0) return `M${x},${top}h${width}v${h}h${-width}Z`;
  if (y1 <= y0) {
    // Rises: round the top corners.
    return `M${x},${bottom}V${top + rr}Q${x},${top} ${x + rr},${top}H${right - rr}Q${right},${top} ${right},${top + rr}V${bottom}Z`;
  }
  return `M${x},${top}H${right}V${bottom - rr}Q${right},${bottom} ${right - rr},${bottom}H${x + rr}Q${x},${bottom} ${x},${bottom - rr}Z`;
}

/** A bar's width in its band: the band less its gap on both sides, at most `max`. */
export const barWidth = (g: Geometry, gap = 0.1, max = Infinity) => Math.max(1, Math.min(max, g.step * (1 - 2 * gap)));
