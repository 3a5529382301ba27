/**
 * Every market holding of the family or of the member in view: what it is
 * worth today, its biggest moves and how fresh its prices are, filtered,
 * grouped and sorted, with the way in to add one.
 */
import { Plus, RefreshCw, Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useSearchParams } from "react-router";
import { useApp, useMembers, useViewName } from "@/state/AppContext";
import { usePortfolio } from "@/state/portfolioQueries";
import { todayIso } from "@/engines/dates";
import { fmtNum } from "@/engines/money";
import { PriceStatus, useRefreshPrices } from "@/pages/shared/PriceStatus";
import { Button, EmptyState, FilterSegmented, LabeledSelect, Loading, PageHeader, SignedValue, failureText } from "@/ui";
import { useBuiltInSlices } from "@/ui/useBuiltInSlices";
import { usePartsInTurn } from "@/ui/usePartsInTurn";
import { FIRST_ROWS } from "@/ui/useRowsInSlices";
import { AddHoldingDialog } from "./AddHoldingDialog";
import { signedNum, signedPct } from "@/engines/signs";
import { groupShare, HoldingsGroupCard, type HoldingsGroup } from "./HoldingsGroupCard";
import { InvestmentsToday } from "./InvestmentsToday";
import { TodaysMoves } from "./TodaysMoves";
import { clickSort, INVESTMENT_TYPES, investmentType, matchesSearch, openingStatsSteps, positionStats, sortPositions, type InvestmentType, type Sort } from "./investmentRows";
import { count } from "@/engines/plural";

type Status = "open" | "sold";

/** One screenful of rows shared by the groups in order: a group further down starts with what is left. */
function firstRowsOf(groups: ReadonlyArray<HoldingsGroup>, index: number): number {
  const before = groups.slice(0, index).reduce((n, g) => n + g.rows.length, 0);
  return Math.max(0, FIRST_ROWS - before);
}
type Grouping = "class" | "holder" | "";

export function InvestmentsPage() {
  const app = useApp();
  const viewName = useViewName();
  const portfolio = usePortfolio();
  const members = useMembers().data ?? [];
  const refresh = useRefreshPrices();
  const [params, setParams] = useSearchParams();
  const [status, setStatus] = useState<Status>("open");
  const [holder, setHolder] = useState("");
  const [grouping, setGrouping] = useState<Grouping>("class");
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<Sort>({ key: "value", dir: "desc" });
  const [adding, setAdding] = useState(false);
  const [jumpTo, setJumpTo] = useState<InvestmentType | null>(null);
  const asked = useRef(false);
  const wholeFamily = app.memberId === null;
  const today = todayIso();

  // "?add=1" opens the add dialog once and leaves the address without it.
  useEffect(() => {
    if (params.get("add") !== "1" || asked.current) return;
    asked.current = true;
    setAdding(true);
    const next = new URLSearchParams(params);
    next.delete("add");
    setParams(next, { replace: true });
  }, [params, setParams]);

  useEffect(() => {
    if (!jumpTo) return;
    document.getElementById(`inv-${jumpTo}`)?.scrollIntoView({ behavior: "smooth", block: "start" });
    setJumpTo(null);
  }, [jumpTo]);

  const positions = useMemo(() => portfolio.data?.p.positions ?? [], [portfolio.data]);
  const statsKept = useBuiltInSlices(portfolio.data?.p, `opening-stats:${today}`, () => openingStatsSteps(positions, today));
  // The figures of today first, the list below them once those are painted: one commit of the
  // whole page held the window for both.
  const parts = usePartsInTurn([!!statsKept, !!statsKept]);
  const memberName = (id: number) => members.find((m) => m.id === id)?.name ?? "";
  const byStatus = positions.filter((p) => (status === "sold" ? p.closed : !p.closed));
  const rows = sortPositions(
    byStatus.filter((p) => (!wholeFamily || !holder || String(p.memberId) === holder) && matchesSearch(p, search)),
    sort,
    memberName,
  );
  const group = wholeFamily ? grouping : grouping === "holder" ? "class" : grouping;
  let groups: HoldingsGroup[];
  if (group === "class") {
    groups = INVESTMENT_TYPES.map((t) => ({ key: t.key, title: t.label, type: t.key, rows: rows.filter((p) => investmentType(p) === t.key) }));
  } else if (group === "holder") {
    groups = members.map((m) => ({ key: `m${m.id}`, title: m.name, type: null, rows: rows.filter((p) => p.memberId === m.id) }));
  } else {
    groups = [{ key: "all", title: status === "sold" ? "Sold" : "All holdings", type: null, rows }];
  }
  groups = groups.filter((g) => g.rows.length > 0);
  const statusTotal = byStatus.reduce((s, p) => s + p.value, 0);

  const header = (
    <PageHeader
      eyebrow={viewName}
      title="Investments"
      actions={
        <>
          {portfolio.data && <PriceStatus model={portfolio.data.p} refresh={refresh} />}
          <Button variant="outline" loading={refresh.running} onClick={() => void refresh.run()}>
            {!refresh.running && <RefreshCw aria-hidden className="size-4" />} Refresh prices
          </Button>
          <Button variant="primary" onClick={() => setAdding(true)}>
            <Plus aria-hidden className="size-4" /> Add investment
          </Button>
        </>
      }
    >
      Mutual funds priced from AMFI's official daily NAV; Indian and international stocks and ETFs from market quotes. Returns use your actual
      cash-flow dates (XIRR).
    </PageHeader>
  );
  const dialog = adding && <AddHoldingDialog onClose={() => setAdding(false)} />;

  // The dialog stands beside whatever the list shows, so a reload of the figures behind it
  // (the new holding's first prices) never closes it or sends it back to its first step.
  const content = (): ReactNode => {
    if (portfolio.isLoading || (!portfolio.isError && portfolio.data && !statsKept)) {
      return (
        <>
          {header}
          <Loading />
        </>
      );
    }
    if (portfolio.isError) {
      return (
        <>
          {header}
          <EmptyState title="Couldn't read your investments" action={<Button onClick={() => void portfolio.refetch()}>Try again</Button>}>
            {failureText(portfolio.error)}
          </EmptyState>
        </>
      );
    }
    if (!positions.length) {
      const who = members.find((m) => m.id === app.memberId)?.name ?? "this member";
      return (
        <>
          {header}
          <div className="rounded-lg border border-border bg-surface">
            <EmptyState
              title={wholeFamily ? "No investments here yet" : `No investments here for ${who}`}
              action={
                <div className="flex gap-2">
                  {!wholeFamily && (
                    <Button variant="outline" onClick={() => app.setMemberId(null)}>
                      Show whole family
                    </Button>
                  )}
                  <Button variant="primary" onClick={() => setAdding(true)}>
                    Add investment
                  </Button>
                </div>
              }
            >
              Add a fund or stock by hand, or import your CAS to bring in everything at once.
            </EmptyState>
          </div>
        </>
      );
    }

    const holders = members.filter((m) => positions.some((p) => p.memberId === m.id));
    const openCount = positions.filter((p) => !p.closed).length;
    const total = positionStats(rows, today);
    const sold = status === "sold";

    return (
      <div className="flex flex-col gap-5">
        {header}
        <InvestmentsToday
          positions={positions}
          marketXirr={portfolio.data!.p.totals.xirr}
          today={today}
          onJump={(t) => {
            setGrouping("class");
            setStatus("open");
            setJumpTo(t);
          }}
        />
        <section className="flex flex-col gap-3">
          <h2 className="text-[15px] font-semibold text-ink">Today's moves and price freshness</h2>
          <TodaysMoves positions={positions} />
        </section>

        {parts > 1 && (
          <>
            <div className="flex flex-wrap items-center gap-x-5 gap-y-3">
              <FilterSegmented
                value={status}
                onChange={setStatus}
                options={[
                  { value: "open", label: "Holding", count: openCount },
                  { value: "sold", label: "Sold", count: positions.length - openCount },
                ]}
              />
              {wholeFamily && (
                <LabeledSelect label="Holder" value={holder} onChange={setHolder}>
                  <option value="">All</option>
                  {holders.map((m) => (
                    <option key={m.id} value={String(m.id)}>
                      {m.name}
                    </option>
                  ))}
                </LabeledSelect>
              )}
              <LabeledSelect label="Group by" value={group} onChange={(v) => setGrouping(v as Grouping)}>
                <option value="class">Investment type</option>
                {wholeFamily && <option value="holder">Holder</option>}
                <option value="">None</option>
              </LabeledSelect>
              <label className="relative ml-auto inline-flex items-center">
                <span className="sr-only">Search holdings</span>
                <Search aria-hidden className="pointer-events-none absolute left-2.5 size-4 text-muted" />
                <input
                  type="search"
                  aria-label="Search holdings"
                  placeholder="Search name, ticker, folio"
                  value={search}
                  onChange={(e) => setSearch(e.target.value)}
                  className="h-8 w-64 rounded-md border border-control/60 bg-elevated pr-2.5 pl-8 text-[13px] text-ink focus:border-primary focus:outline-none"
                />
              </label>
            </div>

            {!rows.length ? (
              <p className="rounded-lg border border-border bg-surface px-5 py-8 text-center text-muted">
                {sold && !byStatus.length ? "Nothing sold yet." : "No holdings match these filters."}
              </p>
            ) : (
              groups.map((g, i) => (
                <HoldingsGroupCard
                  key={g.key}
                  group={g}
                  firstRows={firstRowsOf(groups, i)}
                  sold={sold}
                  share={groupShare(
                    g.rows.reduce((s, p) => s + p.value, 0),
                    statusTotal,
                    groups.length,
                    sold,
                  )}
                  wholeFamily={wholeFamily}
                  byType={group === "class"}
                  members={members}
                  sort={sort}
                  onSort={(k) => setSort((s) => clickSort(s, k))}
                />
              ))
            )}

            {groups.length > 1 && rows.length > 1 && (
              <div className="num flex flex-wrap items-center gap-x-6 gap-y-1 rounded-lg border border-border bg-surface px-5 py-3 text-[13px] text-ink-2" data-testid="total-strip">
                <b className="text-ink">{count(total.count, "holding")}</b>
                <span>Invested {fmtNum(total.invested)}</span>
                <span>
                  {sold ? "Value" : "Value today"} {fmtNum(total.value)}
                </span>
                <SignedValue value={total.gain}>{signedNum(total.gain)}</SignedValue>
                {total.xirr !== null && <span>XIRR {signedPct(total.xirr)}</span>}
                {total.day !== 0 && <span>Today {signedNum(total.day)}</span>}
              </div>
            )}
          </>
        )}
      </div>
    );
  };

  return (
    <>
      {content()}
      {dialog}
    </>
  );
}
