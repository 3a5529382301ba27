import { RefreshCw } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Link } from "react-router";
import { BASIS_OPTIONS, useApp, useBasis, useInvalidateAll, useViewName } from "@/state/AppContext";
import { changesBefore, tracksKey, useGrowthTracks } from "@/state/portfolioQueries";
import type { GrowthTracksResult } from "@/data/portfolio";
import type { Basis } from "@/engines/growth";
import { rebuildHistory } from "@/data/historyRebuild";
import { ASSET_CLASSES } from "@/engines/catalog";
import { fmtDate, todayIso } from "@/engines/dates";
import { Button, Card, EmptyState, Loading, PageHeader, Segmented, useToast, failureText, failureToast } from "@/ui";
import { ChartLegend, NET_WORTH_LEGEND, NetWorthByYearChart, NetWorthChart, netWorthPoints, SAVED_LEGEND } from "@/ui/charts";
import { nextTask } from "@/engines/slices";
import { usePartsInTurn } from "@/ui/usePartsInTurn";
import { useBesideScreen } from "@/ui/screenReady";
import { useKeptFigures } from "@/pages/shared/useKeptFigures";
import { WEALTH_GROWTH_KEPT, wealthGrowthView } from "./wealthGrowthKept";
import { GrowthSummary } from "./GrowthSummary";
import { LoansTable } from "./LoansTable";
import { YearTable } from "./YearTable";
import { buildReport, LANDING_RANGE, readyReport, type GrowthReport } from "./growthReport";

const NEW_LOAN = { label: "New loan", color: "var(--faint)" };

type Range = "3" | "5" | "10" | "all";
const RANGES: ReadonlyArray<{ value: Range; label: string }> = [
  { value: "3", label: "3Y" },
  { value: "5", label: "5Y" },
  { value: "10", label: "10Y" },
  { value: "all", label: "All" },
];

/**
 * The report of the tracks, from memory once built; otherwise built in slices
 * after the screen has painted its frame and loading state. While tracks read
 * afresh (a price refresh, a write) are worked through, the last report shown
 * for the view and basis stays on view, on a revisit too, as the tracks
 * themselves do while they load again; it is kept in the page's cache, which
 * locking empties. `years`, the chart's range, only says which points to
 * ready with it. `current`: the report is of the tracks loaded now.
 */
function useReport(data: GrowthTracksResult | undefined, memberId: number | null, basis: Basis, years: number | null): { report: GrowthReport | undefined; current: boolean } {
  const client = useQueryClient();
  const today = todayIso();
  const ready = data ? readyReport(data, basis, today) : undefined;
  const [failed, setFailed] = useState<{ data: GrowthTracksResult; error: unknown } | null>(null);
  // Set once a build is done, only to draw the screen again.
  const [, setBuilt] = useState<GrowthReport | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  useEffect(() => {
    if (!data || ready) return;
    // Begun as soon as the tracks are in, in a task of its own: the screen's loading state is
    // painted between its slices.
    void nextTask()
      .then(() => (mounted.current ? buildReport(data, basis, today, years) : undefined))
      .then(
        (report) => {
          if (!mounted.current || !report) return;
          // Tracks read afresh meanwhile: this report stays on view until theirs is built.
          client.setQueryData(shownKey(memberId, basis), report);
          setBuilt(report);
        },
        (error: unknown) => {
          if (mounted.current) setFailed({ data, error });
        },
      );
  }, [client, data, memberId, basis, today, years, ready]);
  const report = ready ?? client.getQueryData<GrowthReport>(shownKey(memberId, basis));
  useEffect(() => {
    if (report) client.setQueryData(shownKey(memberId, basis), report);
  }, [client, memberId, basis, report]);
  // A build that fails fails the screen, as working it out while drawing would.
  if (failed && failed.data === data) throw failed.error;
  return { report, current: !!ready };
}

// Not under "portfolio": nothing reads it again, it is only what was last on view.
const shownKey = (memberId: number | null, basis: Basis) => ["growth-report-shown", memberId, basis];

/** How much richer the family became year by year: saved versus earned, with loans counted. */
export function ReportsPage() {
  const { memberId } = useApp();
  const viewName = useViewName();
  const [basis, setBasis] = useBasis();
  const [range, setRange] = useState<Range>("10");
  const [busy, setBusy] = useState(false);
  const autoRan = useRef(false);
  const tracks = useGrowthTracks();
  const invalidate = useInvalidateAll();
  const toast = useToast();

  const years = range === "all" ? null : Number(range);
  const { report: live, current } = useReport(tracks.data, memberId, basis, years);
  // Until the report of the tracks is built, the figures kept in the ledger when it last was, if
  // the ledger has not changed since: the screen is drawn and ready with them, and the tracks
  // follow (this screen's read of them stands beside it meanwhile).
  const fresh = current && !tracks.isStale && !tracks.isFetching;
  const { figures, kept } = useKeptFigures(
    WEALTH_GROWTH_KEPT,
    wealthGrowthView(memberId, basis, todayIso()),
    live && tracks.data ? live.figures : undefined,
    fresh && tracks.data ? changesBefore(tracks.data) : undefined,
  );
  useBesideScreen(kept ? [tracksKey(memberId)] : []);
  // The summary, the two charts, then the tables: laid out in turn when the report was just built.
  // Kept figures come in two turns, what the window shows first (the summary and the chart) and the
  // rest once that is painted: the first layout after a start is slow, and the whole screen laid out
  // at once held the window for one long frame, while each turn more waits for a frame that the
  // ledger's rows, read meanwhile, hold back. Live figures that replace kept ones are drawn whole.
  const built = !!figures;
  const [hadKept, setHadKept] = useState(false);
  if (kept && !hadKept) setHadKept(true);
  const turn = usePartsInTurn(kept ? [built, built] : [built, built, built, built], `${memberId}:${basis}:${hadKept && !kept ? "live" : "first"}`);
  const parts = kept ? (turn > 1 ? 4 : 2) : turn;
  // The range a person lands on is among the figures; another one is worked out from the tracks.
  const chart = useMemo(
    () => (!figures ? undefined : years === LANDING_RANGE ? figures.chart : live ? netWorthPoints(live.assets, live.loans, figures.today, years) : undefined),
    [figures, live, years],
  );

  const update = async (quiet: boolean) => {
    if (busy) return;
    setBusy(true);
    try {
      const r = await rebuildHistory();
      if (!quiet) toast(r.failed.length ? `Price history updated · ${r.failed.length} couldn't be fetched` : "Price history updated");
    } catch (e) {
      if (!quiet) toast(...failureToast(e));
    } finally {
      setBusy(false);
      await invalidate();
    }
  };

  useEffect(() => {
    if (!tracks.data || autoRan.current) return;
    autoRan.current = true;
    const marketEstimated = tracks.data.tracks.some((t) => !t.key.startsWith("a") && !t.liability && t.estimated);
    if (!tracks.data.hasHistory || marketEstimated) void update(true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tracks.data]);

  const excludedLabels = (tracks.data?.excluded ?? figures?.excluded ?? []).map((k) => ASSET_CLASSES.find((c) => c.key === k)?.label ?? k);
  const header = (
    <PageHeader
      eyebrow={viewName}
      title="Wealth growth"
      actions={
        (tracks.data || figures) && (
          <>
            <Segmented value={basis} onChange={setBasis} options={BASIS_OPTIONS} />
            <Button variant="secondary" disabled={busy} onClick={() => void update(false)}>
              <RefreshCw aria-hidden className={busy ? "size-4 animate-spin" : "size-4"} /> Update price history
            </Button>
          </>
        )
      }
    >
      How much richer you are, and how much of that you saved versus what your money earned.
      {excludedLabels.length > 0 && (
        <>
          {" "}
          Leaving out {excludedLabels.join(", ")}.{" "}
          <Link to="/settings" className="text-primary hover:underline">
            Change in Settings
          </Link>
        </>
      )}
    </PageHeader>
  );

  if (tracks.isError) {
    return (
      <div>
        {header}
        <Card pad>
          <EmptyState title="Couldn't read the ledger" action={<Button onClick={() => void tracks.refetch()}>Try again</Button>}>
            {failureText(tracks.error)}
          </EmptyState>
        </Card>
      </div>
    );
  }
  if (!figures) {
    return (
      <div>
        {header}
        <Loading />
      </div>
    );
  }
  const { rows, xirr, hasLoans } = figures;
  if (!rows.length) {
    return (
      <div>
        {header}
        <Card pad>
          <EmptyState title="Nothing to report yet">Add investments, deposits or property to see how your wealth grows year by year.</EmptyState>
        </Card>
      </div>
    );
  }
  const first = rows[0];
  const last = rows[rows.length - 1];
  const sum = (k: "saved" | "growth" | "netIn" | "borrowed" | "repaid" | "corrected") => rows.reduce((s, r) => s + r[k], 0);
  const totals = { saved: sum("saved"), growth: sum("growth"), netIn: sum("netIn"), borrowed: sum("borrowed"), repaid: sum("repaid"), corrected: sum("corrected") };
  const since = `${basis === "fy" ? "Apr" : "Jan"} ${first.year}`;
  const historyAt = tracks.data ? tracks.data.historyAt : figures.historyAt;
  return (
    <div className="flex flex-col gap-5">
      {header}
      <GrowthSummary first={first} last={last} totals={totals} hasLoans={hasLoans} since={since} xirr={xirr} estimated={figures.estimated} partial={excludedLabels.length > 0} />
      {parts > 1 && (
        <Card
          title="Net worth and your own money"
          sub="The gap between the lines is what your money earned"
          right={<Segmented value={range} onChange={setRange} options={RANGES} />}
        >
          <div className="px-5 pt-3">
            <ChartLegend items={hasLoans ? [...NET_WORTH_LEGEND, NEW_LOAN] : NET_WORTH_LEGEND} />
          </div>
          <div className="p-3">
            {chart ? <NetWorthChart drawn={chart} height={270} /> : <Loading />}
          </div>
        </Card>
      )}
      {parts > 2 && (
        <Card title="Year by year" sub="How much net worth rose each year: what you saved (light) and what your money earned (dark)">
          <div className="px-5 pt-3">
            <ChartLegend items={hasLoans ? SAVED_LEGEND : SAVED_LEGEND.filter((i) => !i.dashed)} />
          </div>
          <div className="p-3">
            <NetWorthByYearChart rows={rows} />
          </div>
        </Card>
      )}
      {parts > 3 && (
        <>
          <YearTable
            rows={rows}
            tracks={live?.assets}
            hasLoans={hasLoans}
            byMember={memberId === null}
            members={memberId === null ? tracks.data?.members : undefined}
            xirr={xirr}
          />
          {hasLoans && <LoansTable rows={rows} />}
          <p className="text-[13px] text-muted">
            <b className="text-ink">How this is worked out.</b> Net worth is assets minus loans. <b className="text-ink">You saved</b> is the money you put into assets (net of what
            you took out), less what you borrowed, plus loan principal you paid off. <b className="text-ink">Your money earned</b> is the rest of the change, but for balances you typed that replaced
            worked-out ones (shown as corrected). Rent, dividends and interest paid out to you are income, not money taken out; Return counts them. Return weighs each
            deposit by how long it was invested that year, so a big deposit in December doesn&apos;t look like a bad year. Funds and shares use month-end prices
            {busy ? " (fetching…)" : historyAt ? ` (updated ${fmtDate(historyAt.slice(0, 10))})` : " (not fetched yet: prices are estimated between your trades)"}; deposits use their
            rates and dates.
          </p>
        </>
      )}
    </div>
  );
}
