import { Plus } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { useApp, useBasis, useMembers, useViewName, BASIS_OPTIONS, type Basis } from "@/state/AppContext";
import { useCashSources, useCashYear, useGrowthTracks } from "@/state/portfolioQueries";
import { yearMonths } from "@/engines/cashLedger";
import { fyLabel, fyOf, todayIso } from "@/engines/dates";
import type { IncomeRowLike } from "@/engines/income";
import { Button, Card, EmptyState, LabeledSelect, Loading, NoticeStrip, PageHeader, Segmented, failureText } from "@/ui";
import { ThisMonthCard } from "@/pages/shared/ThisMonthCard";
import { IncomeEditor, type IncomeSource, type IncomeTemplate } from "./IncomeEditor";
import { IncomeSourcesCard } from "./IncomeSourcesCard";
import { MonthByMonth } from "./MonthByMonth";
import { MonthChangeCard } from "./MonthChangeCard";
import { usePartsInTurn } from "@/ui/usePartsInTurn";
import { useMonthChanges } from "./useMonthChanges";
import { YearSummaryCard } from "./YearSummaryCard";
import { cashFigures } from "./cashFigures";
import { lastTwoMonths } from "./monthText";

export const currentYear = (basis: Basis, today: string = todayIso()) => (basis === "fy" ? fyOf(today) : Number(today.slice(0, 4)));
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

/** This month and the year, month by month: income, where it went and how net worth moved. */
export function CashFlowPage() {
  const [basis, setBasisStored] = useBasis();
  const [year, setYear] = useState(() => currentYear(basis));
  const [editing, setEditing] = useState<IncomeSource | IncomeTemplate | null>(null);
  const { memberId } = useApp();
  const viewName = useViewName();
  const members = useMembers().data ?? [];
  const cash = useCashYear(year, basis);
  // The same cached queries the year is built from, read here only for their failure.
  const tracksQuery = useGrowthTracks();
  const sourcesQuery = useCashSources();
  const months = yearMonths(year, basis);
  const changes = useMonthChanges(months);
  const latest = useMonthChanges(lastTwoMonths(), { latest: true });
  const today = todayIso();
  const figures = useMemo(() => (cash.data ? cashFigures(today, cash.data, changes.data, latest.data) : undefined), [today, cash.data, changes.data, latest.data]);
  // This month, then the months' chart, then where a month's change came from, then the months'
  // cards and payments with the year below them: laid out in turn when the year was just built.
  const yearBuilt = !!figures;
  const monthsBuilt = !!figures?.months;
  const parts = usePartsInTurn([yearBuilt, monthsBuilt, monthsBuilt, monthsBuilt], `${memberId}:${year}:${basis}`);
  const blockRef = useRef<HTMLDivElement>(null);
  const now = currentYear(basis);
  const label = yearLabel(year, basis);

  const setBasis = (b: Basis) => {
    setBasisStored(b);
    setYear(currentYear(b));
  };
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
  const failed = [tracksQuery, sourcesQuery].find((q) => q.isError);
  if (failed) {
    return (
      <div>
        {header}
        <Card pad>
          <EmptyState title="Couldn't read the ledger" action={<Button onClick={() => void Promise.all([tracksQuery.refetch(), sourcesQuery.refetch()])}>Try again</Button>}>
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
  const incomeRows = cash.data?.rows ?? sourcesQuery.data?.rows ?? [];
  const incomes = cash.data?.incomes ?? sourcesQuery.data?.incomes ?? [];
  return (
    <div className="flex flex-col gap-5">
      {header}
      {!figures.hasIncome && (
        <NoticeStrip action={<Button variant="secondary" onClick={addIncome}>Add income</Button>}>
          Add your take-home salary (and rent, pension or other income) to see what&apos;s left after investing, EMIs and premiums, and how much of your income you save.
        </NoticeStrip>
      )}
      <div className="grid gap-5 xl:grid-cols-[minmax(0,1fr)_minmax(0,2fr)]">
        <ThisMonthCard link={false} />
        <MonthChangeCard figures={figures.change} onShowMonths={() => blockRef.current?.scrollIntoView({ behavior: "smooth" })} />
      </div>
      {parts > 1 && <MonthByMonth ref={blockRef} figures={figures.months} live={changes.data} label={label} incomes={incomes} parts={parts - 1} />}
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
