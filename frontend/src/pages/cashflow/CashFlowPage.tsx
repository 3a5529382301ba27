import { Plus } from "lucide-react";
import { useContext, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useApp, useBasis, useMembers, useViewName, BASIS_OPTIONS, type Basis } from "@/state/AppContext";
import { changesBefore, tracksKey, useCashSources, useCashYear, useGrowthTracks } from "@/state/portfolioQueries";
import { yearMonths } from "@/engines/cashLedger";
import { fyLabel, fyOf, todayIso } from "@/engines/dates";
import type { IncomeRowLike } from "@/engines/income";
import { Button, Card, EmptyState, LabeledSelect, Loading, NoticeStrip, PageHeader, Segmented, failureText } from "@/ui";
import { monthFigures as thisMonthFigures, ThisMonthFigures } from "@/pages/shared/ThisMonthCard";
import { ScreenWorkContext, useBesideScreen } from "@/ui/screenReady";
import { IncomeEditor, type IncomeSource, type IncomeTemplate } from "./IncomeEditor";
import { IncomeSourcesCard } from "./IncomeSourcesCard";
import { MonthByMonth } from "./MonthByMonth";
import { MonthChangeCard } from "./MonthChangeCard";
import { usePartsInTurn } from "@/ui/usePartsInTurn";
import { useMonthChanges, type MonthChanges } from "./useMonthChanges";
import { useKeptFigures } from "@/pages/shared/useKeptFigures";
import { YearSummaryCard } from "./YearSummaryCard";
import { cashFigures, type CashFigures } from "./cashFigures";
import { CASH_FLOW_KEPT, cashFlowView, currentYear } from "./cashFlowKept";
import { lastTwoMonths } from "./monthText";

export const yearLabel = (year: number, basis: Basis) => (basis === "fy" ? fyLabel(year) : String(year));

function Explanation() {
  return (
    <p className="text-[13px] text-muted">
      <b className="text-ink">How this is worked out.</b> Net worth change = <b>investments earned</b> (market moves, interest that stays invested; both ends of the
      month priced the same way) + <b>new money</b> (put in − taken out − borrowed + loan principal repaid). From income is the part this month&apos;s income paid for; not
      from income is the rest. Rent, dividends and interest paid out to you are income, not money taken out. A balance you typed that differs from the worked-out one is
      a correction on its day: neither money nor growth. Spending is worked out: income + money taken out + loans taken − invested − EMIs − premiums.
    </p>
  );
}

/** The year as worked out from the tracks, and what its reads stand at. */
interface LiveYear {
  /** The view and day it is of. */
  of: string;
  figures: CashFigures | undefined;
  months: MonthChanges | undefined;
  tracksFailed: unknown;
  /** The ledger's change count before the reads of the complete `figures`, while those are the reads loaded now. */
  changes: number | undefined;
  retry: () => void;
}

// How many of the tracks' watchers LiveYearOf holds at most (its own, the years' and the months'):
// while the screen is drawn from kept figures they stand beside it.
const LIVE_TRACKS_WATCHERS = 5;

/**
 * Works the year out from the tracks and hands it to the screen. While the screen is drawn from
 * kept figures this work is not the screen's (it draws nothing of it yet): it runs outside the
 * screen's count, and the tracks it watches stand beside the screen.
 */
function LiveYearOf({ year, basis, onLive }: { year: number; basis: Basis; onLive: (live: LiveYear) => void }) {
  const today = todayIso();
  const { memberId } = useApp();
  const of = cashFlowView(memberId, year, basis, today);
  const cash = useCashYear(year, basis);
  // The card of this month goes by the financial year whatever the basis.
  const fy = useCashYear(fyOf(today), "fy");
  const tracks = useGrowthTracks();
  const sources = useCashSources();
  const months = useMonthChanges(yearMonths(year, basis));
  const latest = useMonthChanges(lastTwoMonths(), { latest: true });
  const figures = useMemo(
    () => (cash.data ? cashFigures(today, cash.data, months.data, latest.data, fy.data && thisMonthFigures(fy.data, today)) : undefined),
    [today, cash.data, months.data, latest.data, fy.data],
  );
  const fresh = !tracks.isFetching && !sources.isFetching && !tracks.isStale && !sources.isStale;
  const changes = fresh && tracks.data && sources.data && figures?.complete ? changesBefore(tracks.data, sources.data) : undefined;
  const { refetch } = tracks;
  useLayoutEffect(
    () => onLive({ of, figures, months: months.data, tracksFailed: tracks.isError ? tracks.error : undefined, changes, retry: () => void refetch() }),
    [onLive, of, figures, months.data, tracks.isError, tracks.error, changes, refetch],
  );
  return null;
}

/** This month and the year, month by month: income, where it went and how net worth moved. */
export function CashFlowPage() {
  const [basis, setBasis] = useBasis();
  const [handed, setLive] = useState<LiveYear | null>(null);
  const [year, setYear] = useState(() => currentYear(basis));
  const { memberId } = useApp();
  const now = currentYear(basis);
  const view = cashFlowView(memberId, year, basis, todayIso());
  // Until the year turned to is handed over (in the same commit), none: never another year's figures under its key.
  const live = handed?.of === view ? handed : null;
  // Until the year of the tracks is worked out whole, the figures kept in the ledger when it last
  // was, if the ledger has not changed since: kept for the year a person lands on.
  const kept = useKeptFigures<CashFigures>(
    CASH_FLOW_KEPT,
    year === now ? view : null,
    live?.figures?.complete ? live.figures : undefined,
    live?.changes,
  );
  useBesideScreen(kept.kept ? Array.from({ length: LIVE_TRACKS_WATCHERS }, () => tracksKey(memberId)) : []);
  const work = useContext(ScreenWorkContext);
  return (
    <>
      <ScreenWorkContext.Provider value={kept.kept ? null : work}>
        <LiveYearOf year={year} basis={basis} onLive={setLive} />
      </ScreenWorkContext.Provider>
      <CashFlowScreen
        figures={kept.figures ?? live?.figures}
        kept={kept.kept}
        live={live}
        year={year}
        setYear={setYear}
        basis={basis}
        setBasis={(b) => {
          setBasis(b);
          setYear(currentYear(b));
        }}
      />
    </>
  );
}

function CashFlowScreen({
  figures,
  kept,
  live,
  year,
  setYear,
  basis,
  setBasis,
}: {
  figures: CashFigures | undefined;
  /** The figures are kept ones: drawn in two turns rather than one per part. */
  kept: boolean;
  live: LiveYear | null;
  year: number;
  setYear: (year: number) => void;
  basis: Basis;
  setBasis: (basis: Basis) => void;
}) {
  const [editing, setEditing] = useState<IncomeSource | IncomeTemplate | null>(null);
  const { memberId } = useApp();
  const viewName = useViewName();
  const members = useMembers().data ?? [];
  const sourcesQuery = useCashSources();
  const months = yearMonths(year, basis);
  const now = currentYear(basis);
  // This month, then the months' chart, then where a month's change came from, then the months'
  // cards and payments with the year below them: laid out in turn when the year was just built.
  // Kept figures come in two turns, what the window shows first (this month and the months' chart)
  // and the rest once that is painted: the first layout after a start is slow, and the whole screen
  // laid out at once held the window for one long frame, while each turn more waits for a frame that
  // the ledger's rows, read meanwhile, hold back.
  const yearBuilt = !!figures;
  const monthsBuilt = !!figures?.months;
  // The year is handed over a render after the screen mounts: a revisit, whose year is in memory,
  // is told apart when it comes. Kept figures coming in go on in turn; live ones that replace them
  // are drawn whole.
  const turn = usePartsInTurn(
    kept ? [yearBuilt, monthsBuilt] : [yearBuilt, monthsBuilt, monthsBuilt, monthsBuilt],
    `${memberId}:${year}:${basis}:${live?.figures && !kept ? "live" : "first"}`,
  );
  const parts = kept ? (turn > 1 ? 4 : 2) : turn;
  const blockRef = useRef<HTMLDivElement>(null);
  const label = yearLabel(year, basis);

  const addIncome = () => setEditing({ kind: "salary", frequency: "monthly", member_id: memberId ?? members[0]?.id ?? null });
  const openIncome = (row: IncomeRowLike) => setEditing(row as IncomeSource);

  const header = (
    <PageHeader
      eyebrow={viewName}
      title="Cash flow"
      actions={
        <>
          <Segmented value={basis} onChange={setBasis} options={BASIS_OPTIONS} />
          <LabeledSelect label="Year" value={String(year)} onChange={(v) => setYear(Number(v))}>
            {Array.from({ length: 8 }, (_, i) => now - i).map((y) => (
              <option key={y} value={y}>
                {yearLabel(y, basis)}
              </option>
            ))}
          </LabeledSelect>
          <Button onClick={addIncome}>
            <Plus aria-hidden className="size-4" /> Add income
          </Button>
        </>
      }
    >
      Each month&apos;s income and where it went: investments, loan EMIs, premiums, and what was spent. Spending is worked out from the rest, so every month adds up.
    </PageHeader>
  );

  const editor = editing && <IncomeEditor initial={editing} members={members} onClose={() => setEditing(null)} />;
  const failed = live?.tracksFailed !== undefined ? { error: live.tracksFailed } : sourcesQuery.isError ? sourcesQuery : null;
  if (failed) {
    return (
      <div>
        {header}
        <Card pad>
          <EmptyState title="Couldn't read the ledger" action={<Button onClick={() => void Promise.all([live?.retry(), sourcesQuery.refetch()])}>Try again</Button>}>
            {failureText(failed.error)}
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
        {editor}
      </div>
    );
  }
  const incomeRows = sourcesQuery.data?.rows ?? [];
  const incomes = sourcesQuery.data?.incomes ?? [];
  return (
    <div className="flex flex-col gap-5">
      {header}
      {!figures.hasIncome && (
        <NoticeStrip action={<Button variant="secondary" onClick={addIncome}>Add income</Button>}>
          Add your take-home salary (and rent, pension or other income) to see what&apos;s left after investing, EMIs and premiums, and how much of your income you save.
        </NoticeStrip>
      )}
      <div className="grid gap-5 xl:grid-cols-[minmax(0,1fr)_minmax(0,2fr)]">
        <ThisMonthFigures month={figures.thisMonth ?? null} link={false} />
        <MonthChangeCard figures={figures.change} onShowMonths={() => blockRef.current?.scrollIntoView({ behavior: "smooth" })} />
      </div>
      {parts > 1 && <MonthByMonth ref={blockRef} figures={figures.months} live={live?.months} label={label} incomes={incomes} parts={parts - 1} />}
      {parts > 3 && (
        <>
          <div className="grid gap-5 min-[1180px]:grid-cols-2">
            <YearSummaryCard label={label} lastMonth={months[months.length - 1]} rows={figures.months?.rows ?? []} summary={figures.summary} hasIncome={figures.hasIncome} />
            <IncomeSourcesCard
              rows={incomeRows}
              incomes={incomes}
              members={members}
              viewName={memberId === null ? null : viewName}
              summary={figures.hasIncome ? figures.summary : null}
              onAdd={addIncome}
              onOpen={openIncome}
            />
          </div>
          <Explanation />
        </>
      )}
      {editor}
    </div>
  );
}
