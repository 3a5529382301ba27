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
import { netWorthPoints, rangeStart, type NetWorthDrawn } from "@/ui/charts";

/** The net-worth chart's range a person lands on, in years. */
export const LANDING_RANGE = 10;

/**
 * Everything the screen shows as it opens, as plain data: drawable without the
 * tracks (kept in the ledger, it draws the screen before they are built). What
 * a person opens further (a year's breakdown, another range) needs the tracks.
 */
export interface GrowthFigures {
  today: string;
  rows: YearRowWithDebt[];
  xirr: number | null;
  hasLoans: boolean;
  /** The assets whose past values are estimated, by label. */
  estimated: string[];
  /** The asset classes left out of the assets. */
  excluded: string[];
  historyAt: string | null;
  /** The net-worth chart over the range a person lands on. */
  chart: NetWorthDrawn;
}

export interface GrowthReport {
  figures: GrowthFigures;
  assets: Track[];
  loans: Track[];
}

function* reportSteps(data: GrowthTracksResult, basis: Basis, today: string, years: number | null): Steps<GrowthReport> {
  const excluded = new Set(data.excluded);
  const assets = data.tracks.filter((t) => !t.liability && !excluded.has(t.bucket));
  const loans = data.tracks.filter((t) => t.liability);
  const dates = new Set<string>([today]);
  const spans = yearSpans(assets, basis, today);
  for (const span of spans) dates.add(span.a).add(span.b);
  for (const range of new Set([years, LANDING_RANGE])) for (const d of seriesDates(rangeStart(assets, today, range), today)) dates.add(d);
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
  const chart = netWorthPoints(assets, loans, today, LANDING_RANGE);
  if (years !== LANDING_RANGE) {
    yield;
    netWorthPoints(assets, loans, today, years);
  }
  const figures: GrowthFigures = {
    today,
    // With no assets there is nothing to report, though a year's row is worked out still.
    rows: assets.length ? rows : [],
    xirr,
    hasLoans: loans.length > 0 && rows.some((r) => r.owedStart || r.owedEnd || r.borrowed),
    estimated: assets.filter((t) => t.estimated).map((t) => t.label),
    excluded: [...data.excluded],
    historyAt: data.historyAt,
    chart,
  };
  return { figures, assets, loans };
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
