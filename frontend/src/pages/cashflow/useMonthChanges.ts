import { useMemo } from "react";
import { derivedOf, useCashSources, useGrowthTracks } from "@/state/portfolioQueries";
import type { CashSources, GrowthTracksResult } from "@/data/portfolio";
import { cashLedger, type LedgerMonth } from "@/engines/cashLedger";
import { todayIso } from "@/engines/dates";
import { monthRows, type MonthRow, type Track } from "@/engines/growth";
import { incomeStillDue } from "./monthText";

export interface MonthChanges {
  rows: MonthRow[];
  flows: Map<string, LedgerMonth>;
  assets: Track[];
  hasIncome: boolean;
  /** Income the sources should still bring in the current month. */
  incomeDue: number;
  historyFailed: string[];
}

const monthsBack = (first: string, today: string) =>
  (Number(today.slice(0, 4)) - Number(first.slice(0, 4))) * 12 + Number(today.slice(5, 7)) - Number(first.slice(5, 7)) + 1;

/** Net worth month by month for the given months up to the current one, split by where the change came from. */
export function useMonthChanges(keys: ReadonlyArray<string>, options: { leaveOutExcluded?: boolean } = {}): { data: MonthChanges | undefined; isLoading: boolean } {
  const tracks = useGrowthTracks();
  const sources = useCashSources();
  const wanted = keys.join(",");
  const leaveOut = !!options.leaveOutExcluded;
  const data = useMemo(() => {
    const t = tracks.data;
    const s = sources.data;
    if (!t || !s) return undefined;
    const today = todayIso();
    // Kept with the tracks and sources they come from: a revisit draws from memory.
    const bySources = derivedOf(t, `months:${wanted}:${leaveOut}:${today}`, () => new WeakMap<CashSources, MonthChanges>());
    let changes = bySources.get(s);
    if (!changes) bySources.set(s, (changes = monthChanges(t, s, wanted, leaveOut, today)));
    return changes;
  }, [tracks.data, sources.data, wanted, leaveOut]);
  return { data, isLoading: tracks.isLoading || sources.isLoading };
}

function monthChanges(tracks: GrowthTracksResult, s: CashSources, wanted: string, leaveOut: boolean, today: string): MonthChanges {
  const now = today.slice(0, 7);
  const months = wanted ? wanted.split(",").filter((k) => k <= now) : [];
  const excluded = leaveOut ? new Set(tracks.excluded) : new Set<string>();
  const all = tracks.tracks;
  const assets = all.filter((t) => !t.liability && !excluded.has(t.bucket));
  const loans = all.filter((t) => t.liability);
  const hasIncome = s.incomes.length > 0;
  const ledger = cashLedger({ tracks: [...assets, ...loans], incomes: s.incomes, holdings: s.holdings, months, asOf: today, payroll: s.payroll, sips: s.sips });
  const flows = new Map(ledger.map((m) => [m.key, m]));
  const first = months[0];
  const back = first ? monthsBack(first, today) : 0;
  const income = hasIncome ? new Map(ledger.map((m) => [m.key, m.fromOther])) : null;
  const wantedSet = new Set(months);
  const rows = back > 0 ? monthRows(assets, loans, back, today, income).filter((r) => wantedSet.has(r.key)) : [];
  return { rows, flows, assets, hasIncome, incomeDue: incomeStillDue(s.incomes, now, today), historyFailed: tracks.historyFailed };
}
