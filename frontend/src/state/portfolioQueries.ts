/**
 * The shared portfolio queries: the valued portfolio, the growth tracks and
 * the cash-flow ledger of the current view. Every key begins with
 * "portfolio", so invalidating that prefix refreshes them all.
 */
import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import type { LedgerSnapshot } from "@/engines/portfolio";
import { useMemo } from "react";
import { loadCashSources, loadGrowthTracks, loadLedgerForModel, loadPortfolio } from "@/data/portfolio";
import { cashLedger, summarizeLedger, yearMonths, type LedgerMonth, type LedgerSummary } from "@/engines/cashLedger";
import { addMonths, todayIso } from "@/engines/dates";
import { useApp, type Basis } from "./AppContext";

/**
 * The whole ledger, read once for the portfolio and the growth tracks that a
 * screen asks for together: loads that start while a read is under way share
 * it; a load that starts later reads again. A load cancelled to start over
 * (an invalidation after a write) drops the read it was waiting for, so what
 * starts over never sees rows from before the write.
 */
const reads = new WeakMap<QueryClient, Promise<LedgerSnapshot>>();

function sharedLedger(client: QueryClient, signal: AbortSignal): Promise<LedgerSnapshot> {
  let read = reads.get(client);
  if (!read) {
    const mine = loadLedgerForModel();
    read = mine;
    reads.set(client, mine);
    const done = () => {
      if (reads.get(client) === mine) reads.delete(client);
    };
    mine.then(done, done);
  }
  const used = read;
  signal.addEventListener("abort", () => {
    if (reads.get(client) === used) reads.delete(client);
  });
  return read;
}

// The day's snapshots wait until the screen that asked for the portfolio is drawn.
const SNAPSHOTS_AFTER_MS = 2_000;

/** The portfolio of a member (null: the whole family); without an argument, the view's member. */
export function usePortfolio(memberId?: number | null) {
  const app = useApp();
  const client = useQueryClient();
  const member = memberId === undefined ? app.memberId : memberId;
  return useQuery({ queryKey: ["portfolio", member], queryFn: ({ signal }) => loadPortfolio(member, undefined, { ledger: sharedLedger(client, signal), snapshotsAfterMs: SNAPSHOTS_AFTER_MS }) });
}

/**
 * The growth tracks of a member (null: the whole family); without an argument,
 * the view's member. A holding's page asks for the whole family, so a holding
 * of someone other than the member picked in the sidebar keeps its tracks.
 */
export function useGrowthTracks(memberId?: number | null) {
  const app = useApp();
  const client = useQueryClient();
  const member = memberId === undefined ? app.memberId : memberId;
  return useQuery({ queryKey: ["portfolio", "tracks", member], queryFn: ({ signal }) => loadGrowthTracks(member, undefined, sharedLedger(client, signal)) });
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
