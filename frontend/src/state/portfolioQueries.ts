/**
 * The shared portfolio queries: the valued portfolio, the growth tracks and
 * the cash-flow ledger of the current view. Every key begins with
 * "portfolio", so invalidating that prefix refreshes them all.
 *
 * The whole ledger is read once and kept in the cache with what is built from
 * it, until a write through the bridge touches a table it was read from (see
 * queryClient.ts); a revisit draws from memory.
 */
import { hashKey, useQuery, useQueryClient, type Query, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { buildPortfolioInSlices, withPriceStatus, type LedgerSnapshot } from "@/engines/portfolio";
import { startTransition, useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  growthTracksOf,
  loadCashSources,
  loadHistoryParts,
  loadLedgerForModel,
  loadPortfolio,
  type CashSources,
  type GrowthTracksResult,
  type HistoryParts,
  type LoadedPortfolio,
} from "@/data/portfolio";
import { cashLedger, cashLedgerSteps, summarizeLedger, yearMonths, type LedgerMonth, type LedgerSummary } from "@/engines/cashLedger";
import { addMonths, fyOf, todayIso } from "@/engines/dates";
import { afterPaint, framePainted, nextTask, runInSlices, type Steps } from "@/engines/slices";
import { useScreenBusy } from "@/ui/screenReady";
import { getSettings } from "@/bridge";
import { ledgerChanges } from "@/data/keptFigures";
import { useApp, type Basis } from "./AppContext";
import { KEPT_UNTIL_WRITTEN, PRICE_STATUS_TABLE, settingsKeptUnder } from "./queryClient";

/**
 * What the ledger read comes from. Snapshots are left out on purpose: the only
 * writer is the family's load itself, storing today's figures of the model it
 * has just built, and a refresh on that write would build and write again.
 */
export const LEDGER_TABLES = ["members", "instruments", "mf_schemes", "transactions", "prices", "fx_rates", "history", "assets", "documents", "folios", "notes", "settings", "imports", "sips"];
export const HISTORY_TABLES = ["history", "property_entries", "property_values", "assets", "income", "settings"];
export const CASH_TABLES = ["income", "assets", "sips", "instruments", "members"];
export const TRACK_TABLES = [...new Set([...LEDGER_TABLES, ...HISTORY_TABLES])];

const LEDGER_KEY = ["portfolio", "ledger"] as const;
const HISTORY_KEY = ["portfolio", "history"] as const;

/** The read under way for a cached entry; an invalidation of the entry drops it, so what starts after a write never gets rows from before it. */
const inFlight = new WeakMap<Query, Promise<unknown>>();
const watched = new WeakSet<QueryClient>();

function watch(client: QueryClient) {
  if (watched.has(client)) return;
  watched.add(client);
  client.getQueryCache().subscribe((e) => {
    if (e.type === "updated" && e.action.type === "invalidate") inFlight.delete(e.query);
  });
}

/**
 * The cached rows under `key`, read with `load` when there are none or they
 * are out of date; loads that start while a read is under way share it.
 */
export function sharedRead<T>(client: QueryClient, key: QueryKey, tables: readonly string[], load: () => Promise<T>): Promise<T> {
  watch(client);
  // Kept as read: what is built from the rows is remembered by their identity, and a copy
  // merged with the last read's would be another identity, built from again.
  const query: Query = client.getQueryCache().build(client, { queryKey: key, meta: { tables: [...tables] }, ...KEPT_UNTIL_WRITTEN, structuralSharing: false });
  const pending = inFlight.get(query) as Promise<T> | undefined;
  if (pending) return pending;
  if (query.state.data !== undefined && !query.state.isInvalidated) return Promise.resolve(query.state.data as T);
  // From here an invalidation means a write during this read.
  if (query.state.isInvalidated) query.setState({ ...query.state, isInvalidated: false });
  const read: Promise<T> = load().then(
    (rows) => {
      if (inFlight.get(query) === read) {
        inFlight.delete(query);
        query.setData(rows);
      }
      return rows;
    },
    (e: unknown) => {
      if (inFlight.get(query) === read) {
        inFlight.delete(query);
        query.invalidate();
      }
      throw e;
    },
  );
  inFlight.set(query, read);
  return read;
}

// The ledger's change count read before each read of rows, by what was read and what was built from it.
const countedAt = new WeakMap<object, number>();

/** Reads with `load`, noting the ledger's change count before the read, for figures kept from the rows. */
async function counted<T extends object>(load: () => Promise<T>): Promise<T> {
  // Without a count the rows are as good; only figures worked out from them are not kept.
  const before = await ledgerChanges().catch(() => undefined);
  const rows = await load();
  if (before !== undefined) countedAt.set(rows, before);
  return rows;
}

/**
 * The ledger's change count before the earliest of the reads these were read or built from; undefined
 * when one of them has none. Figures worked out from them are kept at that count.
 */
export function changesBefore(...sources: object[]): number | undefined {
  let least: number | undefined;
  for (const s of sources) {
    const n = countedAt.get(s);
    if (n === undefined) return undefined;
    least = least === undefined ? n : Math.min(least, n);
  }
  return least;
}

/** The whole ledger as the model reads it, shared by every screen. */
export const sharedLedger = (client: QueryClient) => sharedRead<LedgerSnapshot>(client, LEDGER_KEY, LEDGER_TABLES, () => counted(() => loadLedgerForModel()));
/** The dated history and the properties' ledgers, shared by every screen that draws growth. */
export const sharedHistory = (client: QueryClient) => sharedRead<HistoryParts>(client, HISTORY_KEY, HISTORY_TABLES, () => counted(loadHistoryParts));

/**
 * False until the screen's first frame has been painted, then true, set as a transition: a screen
 * draws its frame and a loading state first, and its large parts after, in a render that gives the
 * window back between slices, so a click shows the new screen at once.
 */
export function usePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    let live = true;
    void afterPaint().then(() => {
      if (live) startTransition(() => setPainted(true));
    });
    return () => {
      live = false;
    };
  }, []);
  return painted;
}

// The day's snapshots wait until the screen that asked for the portfolio is drawn.
const SNAPSHOTS_AFTER_MS = 2_000;

const PRICE_STATUS_KEYS = settingsKeptUnder(PRICE_STATUS_TABLE);

const PRICE_STATUS_KEY = ["portfolio", "price-status"] as const;
const portfolioKey = (memberId: number | null) => ["portfolio", memberId] as const;

/** Every query a member's portfolio (null: the family's) is read through: its model, and the price refresh's status laid over it. */
export const portfolioQueryKeys = (memberId: number | null) => [portfolioKey(memberId), PRICE_STATUS_KEY];

/** The price refresh's status settings as they stand: it writes them on every run, and the ledger is not read again for them. */
function usePriceStatus(enabled: boolean) {
  return useQuery({
    queryKey: PRICE_STATUS_KEY,
    meta: { tables: ["settings", PRICE_STATUS_TABLE] },
    ...KEPT_UNTIL_WRITTEN,
    queryFn: () => getSettings(PRICE_STATUS_KEYS),
    enabled,
  });
}

// One object per load and status, whichever screen asks: what is built from a load is kept by its identity.
const withStatus = new WeakMap<LoadedPortfolio, { status: Readonly<Record<string, string>>; loaded: LoadedPortfolio }>();

function loadedWithStatus(loaded: LoadedPortfolio, status: Readonly<Record<string, string>> | undefined): LoadedPortfolio {
  if (!status) return loaded;
  const kept = withStatus.get(loaded);
  if (kept?.status === status) return kept.loaded;
  const out = withPriceStatus(loaded, PRICE_STATUS_KEYS, status);
  // The status is none of what the ledger's change count counts: the rows stand at the count they were read at.
  const before = countedAt.get(loaded.raw);
  if (before !== undefined && out.raw !== loaded.raw) countedAt.set(out.raw, before);
  withStatus.set(loaded, { status, loaded: out });
  return out;
}

/**
 * The portfolio of a member (null: the whole family); without an argument, the view's member.
 * `read`: false to read and build nothing, only take the model once another caller has built it.
 */
export function usePortfolio(memberId?: number | null, { read = true }: { read?: boolean } = {}) {
  const app = useApp();
  const client = useQueryClient();
  const member = memberId === undefined ? app.memberId : memberId;
  const status = usePriceStatus(read).data;
  const select = useCallback((loaded: LoadedPortfolio) => loadedWithStatus(loaded, status), [status]);
  return useQuery({
    queryKey: portfolioKey(member),
    meta: { tables: LEDGER_TABLES },
    ...KEPT_UNTIL_WRITTEN,
    queryFn: async ({ signal }) => {
      const drawn = framePainted();
      const raw = await sharedLedger(client);
      if (!drawn()) await afterPaint();
      // A load called off meanwhile (a write, the screen left) builds nothing.
      signal.throwIfAborted();
      return loadPortfolio(member, undefined, { ledger: Promise.resolve(raw), snapshotsAfterMs: SNAPSHOTS_AFTER_MS });
    },
    select,
    enabled: read,
    // Kept as built: what is drawn from a model is remembered by its identity, and a copy
    // merged with the last one would be another identity, drawn from again.
    structuralSharing: false,
  });
}

/** The query key of a member's growth tracks (null: the family's). */
export const tracksKey = (memberId: number | null) => ["portfolio", "tracks", memberId] as const;

/**
 * The growth tracks of a member (null: the whole family); without an argument,
 * the view's member. A holding's page asks for the whole family, so a holding
 * of someone other than the member picked in the sidebar keeps its tracks. `enabled`: false to
 * build nothing yet (tracks built already are still handed back).
 */
export function useGrowthTracks(memberId?: number | null, { enabled = true }: { enabled?: boolean } = {}) {
  const app = useApp();
  const client = useQueryClient();
  const member = memberId === undefined ? app.memberId : memberId;
  const queryKey = tracksKey(member);
  return useQuery({
    queryKey,
    meta: { tables: TRACK_TABLES },
    ...KEPT_UNTIL_WRITTEN,
    queryFn: async ({ signal }): Promise<GrowthTracksResult> => {
      // The tracks end on the view's model, so it is built first (or joined, when the screen's
      // own figures are building it). The history is asked for after that; a screen opened with
      // the ledger has it read ahead (see openAhead), in by now, and the tracks are built at once.
      const drawn = framePainted();
      const raw = await sharedLedger(client);
      if (!drawn()) await afterPaint();
      signal.throwIfAborted();
      await buildPortfolioInSlices(raw, member);
      // A ledger locked meanwhile (its cache emptied) is read no further, and nothing of it comes
      // back into the cache. A build only called off (its screen left) still reads the history:
      // the screen that asks next joins that read.
      if (!client.getQueryCache().find({ queryKey, exact: true })) throw new Error("The ledger was locked");
      const parts = await sharedHistory(client);
      signal.throwIfAborted();
      const built = await growthTracksOf(raw, parts, member);
      const before = changesBefore(raw, parts);
      if (before !== undefined) countedAt.set(built, before);
      // This year's cash flow, the Overview's this-month figures, is worked out before the tracks are
      // handed over when its sources are in: the screen is then drawn with both in one render, not
      // drawn with the tracks and again with the year a few slices later.
      const sources = client.getQueryData<CashSources>(cashSourcesKey(member));
      if (sources) {
        const asOf = todayIso();
        const year = fyOf(asOf);
        await startBuild(keptWith<CashYear>(built, sources), cashYearKey(year, "fy", asOf), () => cashYearSteps(built, sources, year, "fy", asOf), () => Promise.resolve()).catch(
          () => undefined,
        );
      }
      return built;
    },
    // Kept as built: figures are remembered by the tracks' identity, the ledger's count with them.
    structuralSharing: false,
    enabled,
  });
}

const cashSourcesKey = (memberId: number | null) => ["portfolio", "cash-sources", memberId] as const;

/** The read of a view's cash sources, to be asked for ahead of a screen as well as by it. */
export const cashSourcesQuery = (memberId: number | null) => ({
  queryKey: cashSourcesKey(memberId),
  meta: { tables: CASH_TABLES },
  ...KEPT_UNTIL_WRITTEN,
  queryFn: () => counted(() => loadCashSources(memberId)),
  // Kept as read: the ledger's count before the read is noted by the rows' identity.
  structuralSharing: false,
});

export function useCashSources() {
  const { memberId } = useApp();
  return useQuery(cashSourcesQuery(memberId));
}

/** Starts the read of a member's cash-flow sources (null: the family's) before a screen asks for them. */
export function readCashSourcesAhead(client: QueryClient, memberId: number | null): Promise<void> {
  return client.prefetchQuery(cashSourcesQuery(memberId));
}

const derived = new WeakMap<object, Map<string, unknown>>();

/**
 * A figure built from one cached load (a model, tracks), kept beside it: a
 * revisit draws it from memory; a new load after a write builds it afresh, and
 * the old one goes with the load it came from.
 */
export function derivedOf<T>(source: object, key: string, build: () => T): T {
  let byKey = derived.get(source);
  if (!byKey) derived.set(source, (byKey = new Map()));
  if (!byKey.has(key)) byKey.set(key, build());
  return byKey.get(key) as T;
}

/** A result built in slices: the result once done, the build while it runs. */
export type Kept<T> = T | Promise<T>;

/**
 * The build under way for `key`, started when there is none (its first slice after `first`); a
 * result kept already is handed back as it is.
 */
function startBuild<T>(kept: Map<string, Kept<T>>, key: string, steps: () => Steps<T>, first: () => Promise<void> = nextTask): Promise<T> {
  const have = kept.get(key);
  if (have !== undefined) return Promise.resolve(have);
  // By default in a task of its own: the render that asked is committed and painted between its slices.
  const started: Promise<T> = first()
    .then(() => runInSlices(steps()))
    .then(
      (result) => {
        if (kept.get(key) === started) kept.set(key, result);
        return result;
      },
      (e: unknown) => {
        if (kept.get(key) === started) kept.delete(key);
        throw e;
      },
    );
  kept.set(key, started);
  return started;
}

/**
 * The result kept under `key` in `kept`; while there is none, built in slices by `steps` from
 * the render that asks, and the screen held not ready until it is done, and from before, while
 * `inputsDue` (what it is built from is still being read): the frame the reads end in would
 * otherwise find the screen ready before it has drawn them and asked for the build. Callers
 * asking for the same key meanwhile share the build. A build that fails fails the screen, as
 * working it out while drawing would. With `holds` false the screen is not held for it (it draws
 * something else meanwhile).
 */
export function useSliced<T>(kept: Map<string, Kept<T>> | undefined, key: string, steps: () => Steps<T>, inputsDue = false, holds = true): T | undefined {
  const have = kept?.get(key);
  const ready = have === undefined || have instanceof Promise ? undefined : have;
  const [failed, setFailed] = useState<{ kept: Map<string, Kept<T>>; key: string; error: unknown } | null>(null);
  // Set once a build is done, only to draw again.
  const [, setBuilt] = useState(0);
  // Started by the render that first has what it is built from, not in an effect after that
  // render is painted: every render asking for the key shares the one build, which tells its end
  // (or its failure) through the effect below.
  const failedHere = !!failed && failed.kept === kept && failed.key === key;
  if (kept && have === undefined && !failedHere) startBuild(kept, key, steps).catch(() => undefined);
  const stepsNow = useRef(steps);
  stepsNow.current = steps;
  useEffect(() => {
    if (!kept || ready !== undefined) return;
    let live = true;
    startBuild(kept, key, stepsNow.current).then(
      () => live && setBuilt((n) => n + 1),
      (error: unknown) => live && setFailed({ kept, key, error }),
    );
    return () => {
      live = false;
    };
  }, [kept, key, ready]);
  useScreenBusy(holds && (!!kept || inputsDue) && ready === undefined);
  // While tracks or sources read afresh (a price refresh, a write) are worked through, what was
  // last shown for the key stays on view, as the queries' own rows do while they read again.
  const shown = useRef<{ key: string; value: T } | null>(null);
  if (failedHere) throw failed.error;
  if (ready !== undefined) shown.current = { key, value: ready };
  return ready ?? (shown.current?.key === key ? shown.current.value : undefined);
}

/**
 * Cash-flow years built from one version of the tracks and sources, kept while
 * those are cached, so a revisit does not build them again.
 */
const cashYears = new WeakMap<GrowthTracksResult, WeakMap<CashSources, Map<string, unknown>>>();

/** What is built from one version of the tracks and sources, by key. */
export function keptWith<T>(tracks: GrowthTracksResult, sources: CashSources): Map<string, Kept<T>> {
  let bySources = cashYears.get(tracks);
  if (!bySources) cashYears.set(tracks, (bySources = new WeakMap()));
  let byKey = bySources.get(sources);
  if (!byKey) bySources.set(sources, (byKey = new Map()));
  return byKey as Map<string, Kept<T>>;
}

export interface CashYear {
  months: LedgerMonth[];
  year: LedgerSummary;
  hasIncome: boolean;
  rows: CashSources["rows"];
  incomes: CashSources["incomes"];
}

const cashYearKey = (year: number, basis: Basis, asOf: string) => `${year}:${basis}:${asOf}`;

function* cashYearSteps(t: GrowthTracksResult, s: CashSources, year: number, basis: Basis, asOf: string): Steps<CashYear> {
  const months = yield* cashLedgerSteps({ tracks: t.tracks, incomes: s.incomes, holdings: s.holdings, months: yearMonths(year, basis), asOf, payroll: s.payroll, sips: s.sips });
  return { months, year: summarizeLedger(months), hasIncome: s.incomes.length > 0, rows: s.rows, incomes: s.incomes };
}

/**
 * The ledger of a financial or calendar year as of today, built in slices once the tracks and sources are read.
 * `holds`: false when the screen draws figures kept from before meanwhile, and is not held for it;
 * `enabled`: false to have no tracks built for it yet.
 */
export function useCashYear(year: number, basis: Basis, { holds = true, enabled = true }: { holds?: boolean; enabled?: boolean } = {}) {
  const tracks = useGrowthTracks(undefined, { enabled });
  const sources = useCashSources();
  const t = tracks.data;
  const s = sources.data;
  const asOf = todayIso();
  const key = cashYearKey(year, basis, asOf);
  const client = useQueryClient();
  const { memberId } = useApp();
  // Begun the moment the tracks are built, in the task that built them, before the screen is
  // drawn with them: a year done in its first slice is then drawn with the tracks, once.
  useEffect(() => {
    if (!s) return;
    const hash = hashKey(tracksKey(memberId));
    return client.getQueryCache().subscribe((e) => {
      if (e.type !== "updated" || e.action.type !== "success" || e.query.queryHash !== hash) return;
      const built = e.query.state.data as GrowthTracksResult | undefined;
      if (built) startBuild(keptWith<CashYear>(built, s), key, () => cashYearSteps(built, s, year, basis, asOf), () => Promise.resolve()).catch(() => undefined);
    });
  }, [client, memberId, s, key, year, basis, asOf]);
  const kept = useMemo(() => (t && s ? keptWith<CashYear>(t, s) : undefined), [t, s]);
  const data = useSliced(kept, key, () => cashYearSteps(t!, s!, year, basis, asOf), tracks.isPending || sources.isPending, holds);
  return { data, isLoading: tracks.isLoading || sources.isLoading || (!!kept && !data) };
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
