import { useMemo } from "react";
import { useCashSources, useGrowthTracks } from "@/state/portfolioQueries";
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
    if (!tracks.data || !sources.data) return undefined;
    const today = todayIso();
    const now = today.slice(0, 7);
    const months = wanted ? wanted.split(",").filter((k) => k <= now) : [];
    const excluded = leaveOut ? new Set(tracks.data.excluded) : new Set<string>();
    const all = tracks.data.tracks;
    const assets = all.filter((t) => !t.liability && !excluded.has(t.bucket));
    const loans = all.filter((t) => t.liability);
    const s = sources.data;
    const hasIncome = s.incomes.length > 0;
    const ledger = cashLedger({ tracks: [...assets, ...loans], incomes: s.incomes, holdings: s.holdings, months, asOf: today, payroll: s.payroll, sips: s.sips });
    const flows = new Map(ledger.map((m) => [m.key, m]));
    const first = months[0];
    const back = first ? monthsBack(first, today) : 0;
    const income = hasIncome ? new Map(ledger.map((m) => [m.key, m.fromOther])) : null;
    const wantedSet = new Set(months);
    const rows = back > 0 ? monthRows(assets, loans, back, today, income).filter((r) => wantedSet.has(r.key)) : [];
    return { rows, flows, assets, hasIncome, incomeDue: incomeStillDue(s.incomes, now, today), historyFailed: tracks.data.historyFailed };
  }, [tracks.data, sources.data, wanted, leaveOut]);
  return { data, isLoading: tracks.isLoading || sources.isLoading };
}

