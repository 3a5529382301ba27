/**
 * The few computations the charts make themselves: axis ticks, tick labels,
 * the time range of a chart, the dots of the allocation grid and the layout
 * of the holdings treemap. Pure, so they are tested by tables.
 */
import { addMonths, MONTHS_SHORT } from "@/engines/dates";
import { monthlySeries, type SeriesPoint, type Track } from "@/engines/growth";
import { inrShort, MINUS } from "@/engines/money";

/** "Mar '25". A chart asks for every point's tick while laying out its axis, so this stays a table lookup. */
export function monthTick(date: string): string {
  return `${MONTHS_SHORT[Number(date.slice(5, 7)) - 1] ?? ""} '${date.slice(2, 4)}`;
}

/**
 * A year's label on a monthly axis, only at its January: every month labelled with its year would
 * leave the labels shown wherever room happened to fall, at uneven steps.
 */
export function yearStartTick(date: string): string {
  return date.slice(5, 7) === "01" ? date.slice(0, 4) : "";
}

/** `inrShort` without zero decimals before the unit: "₹2 L", "₹1.5 Cr". */
export function axisMoney(value: number): string {
  return inrShort(value).replace(/\.0+ /, " ").replace(/(\.\d*[1-9])0+ /, "$1 ");
}

/** A money axis that runs below zero: "−₹2 L". */
export const signedAxis = (v: number): string => (v < 0 ? `${MINUS}${inrShort(-v)}` : inrShort(v));

/** Round ticks from min to past max: niceTicks(1,234,567) → 0, 500,000, 1,000,000, 1,500,000. */
export function niceTicks(max: number, min = 0, count = 4, least = 0): number[] {
  const raw = Math.max(least, Math.max(1, max - min) / count);
  const m = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((f) => f * m).find((s) => s >= raw) ?? 10 * m;
  const ticks: number[] = [];
  for (let t = Math.floor(min / step) * step; t < max + step && ticks.length < 100; t += step) ticks.push(Math.round(t * 1e6) / 1e6);
  return ticks;
}

/**
 * The smallest step a money axis takes. The ledger's amounts run in thousands and lakhs: an axis
 * of ₹0, ₹1, ₹2 only draws rounding noise.
 */
export const LEAST_MONEY_STEP = 1_000;

/** Whole rupees are the smallest amount any screen writes; below half a rupee there is nothing to draw. */
export const hasMoney = (values: ReadonlyArray<number | null | undefined>): boolean =>
  values.some((v) => typeof v === "number" && Number.isFinite(v) && Math.abs(v) >= 0.5);

/**
 * Ticks of a money axis over the values: from 0 (or below, only when some value is negative and
 * `signed`) to past the largest, in steps of at least `LEAST_MONEY_STEP`. `from` raises the
 * bottom for a chart that does not start at 0.
 */
export function moneyTicks(values: ReadonlyArray<number | null | undefined>, { signed = false, from = 0 } = {}): number[] {
  let top = 0;
  let bottom = 0;
  for (const v of values) {
    if (typeof v !== "number" || !Number.isFinite(v)) continue;
    if (v > top) top = v;
    if (v < bottom) bottom = v;
  }
  // Less than half a rupee below zero is rounding, not a loss: the axis starts at 0.
  const low = signed && bottom <= -0.5 ? bottom : Math.max(0, Math.min(from, top));
  return niceTicks(top, low, 4, LEAST_MONEY_STEP);
}

/** The start of a time chart: the first money of the tracks, cut to the last `years` when given. */
export function rangeStart(tracks: ReadonlyArray<Pick<Track, "money">>, asOf: string, years?: number | null): string {
  let start: string | null = null;
  for (const t of tracks) for (const m of t.money) if (start === null || m.date < start) start = m.date;
  const first = start ?? asOf;
  if (!years) return first;
  const cut = addMonths(asOf, -12 * years);
  return cut > first ? cut : first;
}

/** Month-end points of the tracks over the chart's range. */
export function seriesOf(tracks: ReadonlyArray<Track>, asOf: string, years?: number | null): SeriesPoint[] {
  return monthlySeries(tracks, rangeStart(tracks, asOf, years), asOf);
}

export interface WealthSummary {
  from: string;
  rise: number;
  putIn: number;
  growth: number;
}

/** What the wealth card's sub line says about the points of its range. */
export function wealthSummary(points: ReadonlyArray<Pick<SeriesPoint, "date" | "assets" | "invested">>, asOf: string): WealthSummary {
  if (!points.length) return { from: asOf, rise: 0, putIn: 0, growth: 0 };
  const first = points[0];
  const last = points[points.length - 1];
  return {
    from: first.date,
    rise: last.assets - first.assets,
    putIn: last.invested - first.invested,
    growth: last.assets - last.invested,
  };
}

/** One dot per per cent: every positive item at least one, 100 in all where that is possible. */
export function dotAllocation<K>(items: ReadonlyArray<{ key: K; value: number }>): Array<{ key: K; dots: number }> {
  const kept = items.filter((i) => i.value > 0);
  const sum = kept.reduce((s, i) => s + i.value, 0);
  if (!kept.length || !(sum > 0)) return [];
  const rows = kept.map((i, order) => {
    const raw = (i.value / sum) * 100;
    return { key: i.key, order, dots: Math.max(1, Math.floor(raw)), rest: raw - Math.floor(raw) };
  });
  let total = rows.reduce((s, r) => s + r.dots, 0);
  const byRest = [...rows].sort((a, b) => b.rest - a.rest || a.order - b.order);
  for (const r of byRest) {
    if (total >= 100) break;
    r.dots += 1;
    total += 1;
  }
  while (total > 100) {
    let most: (typeof rows)[number] | null = null;
    for (const r of rows) if (r.dots > 1 && (!most || r.dots > most.dots)) most = r;
    if (!most) break;
    most.dots -= 1;
    total -= 1;
  }
  return rows.map((r) => ({ key: r.key, dots: r.dots }));
}

export interface Tile<T> {
  item: T;
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Squarified treemap of the positive items; positions and sizes in per cent of the canvas. */
export function squarify<T extends { value: number }>(items: ReadonlyArray<T>, aspect = 1.6): Tile<T>[] {
  const kept = items.filter((i) => i.value > 0).sort((a, b) => b.value - a.value);
  const total = kept.reduce((s, i) => s + i.value, 0);
  if (!kept.length) return [];
  const H = Math.sqrt(total / aspect);
  const W = aspect * H;
  const free = { x: 0, y: 0, w: W, h: H };
  const out: Array<{ item: T; x: number; y: number; w: number; h: number }> = [];
  let row: T[] = [];

  const worst = (r: ReadonlyArray<T>, side: number) => {
    const sum = r.reduce((s, i) => s + i.value, 0);
    const largest = Math.max(...r.map((i) => i.value));
    const smallest = Math.min(...r.map((i) => i.value));
    return Math.max((side * side * largest) / (sum * sum), (sum * sum) / (side * side * smallest));
  };
  const layout = () => {
    const s = row.reduce((sum, i) => sum + i.value, 0);
    if (free.w >= free.h) {
      const width = s / free.h;
      let y = free.y;
      for (const i of row) {
        const h = i.value / width;
        out.push({ item: i, x: free.x, y, w: width, h });
        y += h;
      }
      free.x += width;
      free.w -= width;
    } else {
      const height = s / free.w;
      let x = free.x;
      for (const i of row) {
        const w = i.value / height;
        out.push({ item: i, x, y: free.y, w, h: height });
        x += w;
      }
      free.y += height;
      free.h -= height;
    }
    row = [];
  };

  for (const item of kept) {
    const side = Math.min(free.w, free.h);
    if (row.length && worst([...row, item], side) > worst(row, side)) layout();
    row.push(item);
  }
  if (row.length) layout();
  return out.map((t) => ({ item: t.item, x: (t.x / W) * 100, y: (t.y / H) * 100, w: (t.w / W) * 100, h: (t.h / H) * 100 }));
}

export const TREEMAP_ASPECT = 2;
