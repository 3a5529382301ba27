/**
 * What the Wealth growth screen draws from the growth tracks: the assets and
 * loans counted, the year rows, the XIRR and the net-worth chart's points.
 * On a large ledger each track is asked for a value on well over a hundred
 * dates, so the values are worked out in slices that hand the window back
 * between tracks; what is built is kept beside the tracks it came from, so a
 * revisit draws it from memory.
 */
import type { GrowthTracksResult } from "@/data/portfolio";
import { runInSlices, type Steps } from "@/engines/slices";
import { seriesDates, tracksXirrSteps, valueSteps, withLiabilities, yearRow, yearSpans, type Basis, type Track, type YearRowWithDebt } from "@/engines/growth";
import { netWorthPoints, rangeStart } from "@/ui/charts";

export interface GrowthReport {
  assets: Track[];
  loans: Track[];
  rows: YearRowWithDebt[];
  xirr: number | null;
  today: string;
}

function* reportSteps(data: GrowthTracksResult, basis: Basis, today: string, years: number | null): Steps<GrowthReport> {
  const excluded = new Set(data.excluded);
  const assets = data.tracks.filter((t) => !t.liability && !excluded.has(t.bucket));
  const loans = data.tracks.filter((t) => t.liability);
  const dates = new Set<string>([today]);
  const spans = yearSpans(assets, basis, today);
  for (const span of spans) dates.add(span.a).add(span.b);
  for (const d of seriesDates(rangeStart(assets, today, years), today)) dates.add(d);
  yield;
  yield* valueSteps([...assets, ...loans], [...dates]);
  // A year at a time: each one asks every track for its flows over the year.
  const rows: YearRowWithDebt[] = [];
  for (const span of spans) {
    rows.push(...withLiabilities([yearRow(assets, span)], loans));
    yield;
  }
  const xirr = yield* tracksXirrSteps(assets, today);
  yield;
  netWorthPoints(assets, loans, today, years);
  return { assets, loans, rows, xirr, today };
}

const kept = new WeakMap<GrowthTracksResult, Map<string, GrowthReport | Promise<GrowthReport>>>();

const keyOf = (basis: Basis, today: string) => `${basis}:${today}`;

function keptFor(data: GrowthTracksResult): Map<string, GrowthReport | Promise<GrowthReport>> {
  let byKey = kept.get(data);
  if (!byKey) kept.set(data, (byKey = new Map()));
  return byKey;
}

/** The report when it is built already; undefined while it is not. */
export function readyReport(data: GrowthTracksResult, basis: Basis, today: string): GrowthReport | undefined {
  const r = kept.get(data)?.get(keyOf(basis, today));
  return r instanceof Promise ? undefined : r;
}

/**
 * The report, built in slices (`years`: the chart's range to ready its points
 * for); callers asking meanwhile share one build.
 */
export function buildReport(data: GrowthTracksResult, basis: Basis, today: string, years: number | null): Promise<GrowthReport> {
  const byKey = keptFor(data);
  const key = keyOf(basis, today);
  const have = byKey.get(key);
  if (have) return Promise.resolve(have);
  const build = runInSlices(reportSteps(data, basis, today, years)).then(
    (report) => {
      byKey.set(key, report);
      return report;
    },
    (e: unknown) => {
      byKey.delete(key);
      throw e;
    },
  );
  byKey.set(key, build);
  return build;
}
