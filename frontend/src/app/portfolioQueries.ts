/**
 * The shared portfolio queries: the valued portfolio, the growth tracks and
 * the cash-flow ledger of the current view. Every key begins with
 * "portfolio", so invalidating that prefix refreshes them all.
 */
import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { loadCashSources, loadGrowthTracks, loadPortfolio } from "@/data/portfolio";
import { cashLedger, summarizeLedger, yearMonths, type LedgerMonth, type LedgerSummary } from "@/engines/cashLedger";
import { addMonths, todayIso } from "@/engines/dates";
import { useApp, type Basis } from "./AppContext";

/** The portfolio of a member (null: the whole family); without an argument, the view's member. */
export function usePortfolio(memberId?: number | null) {
  const app = useApp();
  const member = memberId === undefined ? app.memberId : memberId;
  return useQuery({ queryKey: ["portfolio", member], queryFn: () => loadPortfolio(member) });
}

/**
 * The growth tracks of a member (null: the whole family); without an argument,
 * the view's member. A holding's page asks for the whole family, so a holding
 * of someone other than the member picked in the sidebar keeps its tracks.
 */
export function useGrowthTracks(memberId?: number | null) {
  const app = useApp();
  const member = memberId === undefined ? app.memberId : memberId;
  return useQuery({ queryKey: ["portfolio", "tracks", member], queryFn: () => loadGrowthTracks(member) });
}

export function useCashSources() {
  const { memberId } = useApp();
  return useQuery({ queryKey: ["portfolio", "cash-sources", memberId], queryFn: () => loadCashSources(memberId) });
}

/** The ledger of a financial or calendar year as of today. */
export function useCashYear(year: number, basis: Basis) {
  const tracks = useGrowthTracks();
  const sources = useCashSources();
  const data = useMemo(() => {
    if (!tracks.data || !sources.data) return undefined;
    const s = sources.data;
    const months = cashLedger({
      tracks: tracks.data.tracks,
      incomes: s.incomes,
      holdings: s.holdings,
      months: yearMonths(year, basis),
      asOf: todayIso(),
      payroll: s.payroll,
      sips: s.sips,
    });
    return { months, year: summarizeLedger(months), hasIncome: s.incomes.length > 0, rows: s.rows, incomes: s.incomes };
  }, [tracks.data, sources.data, year, basis]);
  return { data, isLoading: tracks.isLoading || sources.isLoading };
}

/** Month keys from `from`'s month (from the next one unless `from` is a first) to `to`'s, cut at the current month. */
export function periodMonths(from: string, to: string, today: string): string[] {
  const start = from.slice(8, 10) === "01" ? from.slice(0, 7) : addMonths(`${from.slice(0, 7)}-01`, 1).slice(0, 7);
  const last = to.slice(0, 7) < today.slice(0, 7) ? to.slice(0, 7) : today.slice(0, 7);
  const out: string[] = [];
  for (let m = start; m <= last && out.length < 1200; m = addMonths(`${m}-01`, 1).slice(0, 7)) out.push(m);
  return out;
}

/** A summary of any span of months, once the tracks and income are loaded and there is income. */
export function useCashPeriodSummary(): ((from: string, to: string) => LedgerSummary) | undefined {
  const tracks = useGrowthTracks();
  const sources = useCashSources();
  return useMemo(() => {
    if (!tracks.data || !sources.data || !sources.data.incomes.length) return undefined;
    const s = sources.data;
    const t = tracks.data.tracks;
    return (from: string, to: string) => {
      const today = todayIso();
      const months: LedgerMonth[] = cashLedger({
        tracks: t,
        incomes: s.incomes,
        holdings: s.holdings,
        months: periodMonths(from, to, today),
        asOf: today,
        payroll: s.payroll,
        sips: s.sips,
      });
      return summarizeLedger(months);
    };
  }, [tracks.data, sources.data]);
}
