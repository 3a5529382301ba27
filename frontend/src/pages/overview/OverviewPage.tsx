/**
 * The family's overview ("/"): net worth, where it sits, each main class's
 * moves, wealth over time, the coming months and what needs attention, for
 * the member picked in the sidebar or the whole family.
 */
import { FileUp, Plus, RefreshCw } from "lucide-react";
import { useMemo } from "react";
import { useNavigate } from "react-router";
import { useApp, useBasis, useViewName } from "@/state/AppContext";
import { derivedOf, useCashSources, useCashYear, useGrowthTracks, usePortfolio } from "@/state/portfolioQueries";
import { fyOf, todayIso, todayLong } from "@/engines/dates";
import { Button, EmptyState, Loading, PageHeader, failureText } from "@/ui";
import { PriceStatus, useRefreshPrices } from "@/pages/shared/PriceStatus";
import { ThisMonthCard } from "@/pages/shared/ThisMonthCard";
import { ByMemberCard } from "./ByMemberCard";
import { ClassCards } from "./ClassCards";
import { classCards, holdingEntries, periodStarts } from "./classCards";
import { ComingUpCard } from "./ComingUpCard";
import { EmptyLedger } from "./EmptyLedger";
import { GrowthByYearCard } from "./GrowthByYearCard";
import { LargestHoldingsCard } from "./LargestHoldingsCard";
import { LedgerCompletenessCard } from "./LedgerCompletenessCard";
import { MarketsStrip } from "./MarketsStrip";
import { NetWorthCard } from "./NetWorthCard";
import { NextTwelveMonthsCard } from "./NextTwelveMonthsCard";
import { ReturnsByClassCard } from "./ReturnsByClassCard";
import { WealthOverTimeCard } from "./WealthOverTimeCard";
import { WhereItSitsCard } from "./WhereItSitsCard";

export function OverviewPage() {
  const { memberId } = useApp();
  const navigate = useNavigate();
  const portfolio = usePortfolio();
  const tracks = useGrowthTracks();
  const sources = useCashSources();
  const viewName = useViewName();
  const [basis] = useBasis();
  const refresh = useRefreshPrices();

  const p = portfolio.data?.p;
  const settings = portfolio.data?.raw.settings ?? {};
  const today = todayIso();
  // The this-month card's year, built in slices after the tracks: the screen is ready once it is.
  const cashYear = useCashYear(fyOf(today), "fy");
  const excluded = tracks.data?.excluded ?? [];
  const cards = useMemo(() => {
    const t = tracks.data;
    if (!p) return [];
    if (!t) return classCards(p, [], excluded, today, basis);
    // Kept with the model and tracks they come from: a revisit draws from memory.
    const byModel = derivedOf(t, `cards:${today}:${basis}`, () => new WeakMap<object, ReturnType<typeof classCards>>());
    let built = byModel.get(p);
    if (!built) byModel.set(p, (built = classCards(p, t.tracks, t.excluded, today, basis)));
    return built;
  }, [p, tracks.data, excluded, today, basis]);
  const entries = useMemo(() => {
    const data = portfolio.data;
    return data ? derivedOf(data, "holdingEntries", () => holdingEntries(data.p, data.raw.members ?? [])) : [];
  }, [portfolio.data]);

  const title = memberId !== null ? viewName : settings.family_name || "Our family";
  const header = (
    <PageHeader
      eyebrow={`${todayLong()} · ${memberId !== null ? "one member's view" : "whole family"}`}
      title={title}
      actions={
        <>
          {p && <PriceStatus model={p} refresh={refresh} />}
          <Button loading={refresh.running} onClick={() => void refresh.run()}>
            {!refresh.running && <RefreshCw aria-hidden className="size-4" />} Refresh prices
          </Button>
          <Button onClick={() => navigate("/import")}>
            <FileUp aria-hidden className="size-4" /> Import statements
          </Button>
          <Button variant="primary" onClick={() => navigate("/investments?add=1")}>
            <Plus aria-hidden className="size-4" /> Add investment
          </Button>
        </>
      }
    />
  );

  if (portfolio.isError) {
    return (
      <>
        {header}
        <EmptyState title="The overview couldn't be loaded" action={<Button onClick={() => void portfolio.refetch()}>Try again</Button>}>
          {failureText(portfolio.error)}
        </EmptyState>
      </>
    );
  }
  if (!p) {
    return (
      <>
        {header}
        <Loading />
      </>
    );
  }
  if (p.positions.length === 0 && p.manual.length === 0) {
    return (
      <>
        {header}
        <div data-overview="ready">
          <EmptyLedger memberName={memberId !== null ? viewName : null} />
        </div>
      </>
    );
  }

  const trackList = tracks.data?.tracks;
  const showByMember = memberId === null && p.byMember.length > 1;
  return (
    <>
      {header}
      <div className="space-y-4" data-overview={tracks.data && sources.data && cashYear.data ? "ready" : "loading"}>
        <MarketsStrip settings={settings} />
        <div className="grid gap-4 xl:grid-cols-[minmax(0,1.35fr)_minmax(0,1fr)]">
          <NetWorthCard p={p} />
          <WhereItSitsCard allocation={p.allocation} />
        </div>
        <ClassCards cards={cards} ytdLabel={periodStarts(today, basis).ytdLabel} loading={!tracks.data} />
        <div className="grid items-start gap-4 xl:grid-cols-[minmax(0,1fr)_300px]">
          <div className="min-w-0 space-y-4">
            <WealthOverTimeCard tracks={trackList} excluded={excluded} />
            <div className="grid gap-4 min-[1400px]:grid-cols-2">
              {trackList && <GrowthByYearCard tracks={trackList} excluded={excluded} basis={basis} />}
              <NextTwelveMonthsCard p={p} sources={sources.data} />
            </div>
            <LargestHoldingsCard entries={entries} />
          </div>
          <div className="min-w-0 space-y-4">
            <ThisMonthCard />
            <LedgerCompletenessCard p={p} />
            <ComingUpCard events={p.events} />
            {trackList && <ReturnsByClassCard tracks={trackList} excluded={excluded} />}
            {showByMember && <ByMemberCard byMember={p.byMember} />}
          </div>
        </div>
      </div>
    </>
  );
}
