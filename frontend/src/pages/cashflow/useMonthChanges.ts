import { useMemo } from "react";
import { derivedOf, keptWith, useCashSources, useGrowthTracks, useSliced } from "@/state/portfolioQueries";
import type { CashSources, GrowthTracksResult } from "@/data/portfolio";
import { cashLedgerSteps, type LedgerMonth } from "@/engines/cashLedger";
import { todayIso } from "@/engines/dates";
import { monthRow, type MonthRow, type Track } from "@/engines/growth";
import type { Steps } from "@/engines/slices";
import { classTiles, incomeStillDue, monthMovers, type ClassTile, type Mover } from "./monthText";

export interface MonthChanges {
  rows: MonthRow[];
  flows: Map<string, LedgerMonth>;
  assets: Track[];
  hasIncome: boolean;
  /** Income the sources should still bring in the current month. */
  incomeDue: number;
  historyFailed: string[];
}

/**
 * Net worth month by month for the given months up to the current one, split by where the change
 * came from. `latest`: the caller draws the latest month's biggest mover, not the block of months.
 */
export function useMonthChanges(keys: ReadonlyArray<string>, options: { leaveOutExcluded?: boolean; latest?: boolean } = {}): { data: MonthChanges | undefined; isLoading: boolean } {
  const tracks = useGrowthTracks();
  const sources = useCashSources();
  const wanted = keys.join(",");
  const leaveOut = !!options.leaveOutExcluded;
  const latest = !!options.latest;
  const t = tracks.data;
  const s = sources.data;
  const today = todayIso();
  // Kept with the tracks and sources they come from: a revisit draws from memory.
  const kept = useMemo(() => (t && s ? keptWith<MonthChanges>(t, s) : undefined), [t, s]);
  const data = useSliced(kept, `months:${wanted}:${leaveOut}:${today}`, () => monthChangesSteps(t!, s!, wanted, leaveOut, today, latest), tracks.isPending || sources.isPending);
  return { data, isLoading: tracks.isLoading || sources.isLoading || (!!kept && !data) };
}

/** The month the block shows before one is picked: the last one over, or the current one when none is. */
export const firstShown = (rows: ReadonlyArray<MonthRow>): MonthRow | undefined => [...rows].reverse().find((r) => !r.partial) ?? rows[rows.length - 1];

// A month's tiles and movers, kept beside the tracks they come from: a revisit, or a month picked
// again, draws them from memory.
export const keptTiles = (assets: ReadonlyArray<Track>, row: Pick<MonthRow, "a" | "b">): { tiles: ClassTile[]; held: boolean } =>
  derivedOf(assets, `tiles:${row.a}:${row.b}`, () => classTiles(assets, row));
export const keptMovers = (assets: ReadonlyArray<Track>, row: Pick<MonthRow, "a" | "b">): Mover[] => derivedOf(assets, `movers:${row.a}:${row.b}`, () => monthMovers(assets, row));

function* monthChangesSteps(tracks: GrowthTracksResult, s: CashSources, wanted: string, leaveOut: boolean, today: string, latest: boolean): Steps<MonthChanges> {
  const now = today.slice(0, 7);
  const months = wanted ? wanted.split(",").filter((k) => k <= now) : [];
  const excluded = leaveOut ? new Set(tracks.excluded) : new Set<string>();
  const all = tracks.tracks;
  const assets = all.filter((t) => !t.liability && !excluded.has(t.bucket));
  const loans = all.filter((t) => t.liability);
  const hasIncome = s.incomes.length > 0;
  const ledger = yield* cashLedgerSteps({ tracks: [...assets, ...loans], incomes: s.incomes, holdings: s.holdings, months, asOf: today, payroll: s.payroll, sips: s.sips });
  const flows = new Map(ledger.map((m) => [m.key, m]));
  const income = hasIncome ? new Map(ledger.map((m) => [m.key, m.fromOther])) : null;
  // A month at a time, oldest first: each asks every track for its flows over the month.
  const rows: MonthRow[] = [];
  for (const key of [...new Set(months)].sort()) {
    rows.push(monthRow(assets, loans, key, today, income));
    yield;
  }
  // What the caller draws first of a month is worked out with the rest, not while the screen is
  // laid out: the block's first month's tiles and movers, or the latest month's movers.
  const first = latest ? rows[rows.length - 1] : firstShown(rows);
  if (first && !latest) {
    keptTiles(assets, first);
    yield;
  }
  if (first) keptMovers(assets, first);
  return { rows, flows, assets, hasIncome, incomeDue: incomeStillDue(s.incomes, now, today), historyFailed: tracks.historyFailed };
}
