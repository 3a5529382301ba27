/**
 * The family's overview ("/"): net worth, where it sits, each main class's
 * moves, wealth over time, the coming months and what needs attention, for
 * the member picked in the sidebar or the whole family.
 */
import { FileUp, Plus, RefreshCw } from "lucide-react";
import { memo, useDeferredValue, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { CashSources, LoadedPortfolio } from "@/data/portfolio";
import { useNavigate } from "react-router";
import { useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useApp, useBasis, useViewName } from "@/state/AppContext";
import {
  cashSourcesQuery,
  changesBefore,
  derivedOf,
  portfolioQueryKeys,
  tracksKey,
  useCashSources,
  useCashYear,
  useGrowthTracks,
  usePainted,
  usePortfolio,
  useSliced,
  type Kept,
} from "@/state/portfolioQueries";
import { fyOf, todayIso, todayLong } from "@/engines/dates";
import { afterPaint } from "@/engines/slices";
import { Button, EmptyState, Loading, PageHeader, failureText } from "@/ui";
import { useBesideScreen, useScreenBusy } from "@/ui/screenReady";
import { PriceStatus, useRefreshPrices } from "@/pages/shared/PriceStatus";
import { monthFigures, ThisMonthFigures as ThisMonthFiguresEach } from "@/pages/shared/ThisMonthCard";
import { ByMemberCard } from "./ByMemberCard";
import { ClassCards } from "./ClassCards";
import { classCards, periodStarts } from "./classCards";
import { modelFiguresOf, sharedWith, type ModelFigures } from "./modelFigures";
import { keepOverview, useKeptOverview } from "./keptOverview";
import { cardsOf, trackFiguresSteps, trackPartOf, type OverviewFigures, type TrackFigures } from "./overviewFigures";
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

// Every read that comes in (the sources, the tracks, this year's cash flow, a price refresh's status)
// draws the screen again: each card is drawn again only when what it is drawn from has changed.
const ThisMonthFigures = memo(ThisMonthFiguresEach);

const NO_SETTINGS: Readonly<Record<string, string>> = {};
const NONE_EXCLUDED: string[] = [];
const NO_KEYS: readonly QueryKey[] = [];
// What the screen watches while it is drawn from kept figures, each as many times as it is
// watched: the model with its price status, the sources and the tracks (by the screen itself and
// by this year's cash flow). Their reads go on, and hold nothing on view.
const WATCHED_BESIDE_KEPT = (memberId: number | null): readonly QueryKey[] => {
  const sources = cashSourcesQuery(memberId).queryKey;
  return [...portfolioQueryKeys(memberId), sources, sources, tracksKey(memberId), tracksKey(memberId)];
};

/** The Overview's figures of a load and the sources read with it, kept beside the load: a revisit draws them from memory. */
function liveModelOf(loaded: LoadedPortfolio, sources: CashSources, today: string): ModelFigures {
  const bySources = derivedOf(loaded, `overviewModel:${today}`, () => new WeakMap<CashSources, ModelFigures>());
  let built = bySources.get(sources);
  if (!built) {
    built = modelFiguresOf(loaded.p, loaded.raw.settings, loaded.raw.members ?? [], sources, today);
    bySources.set(sources, built);
  }
  return built;
}

/** `next` with the parts equal to those last committed taken from them (see sharedWith): each card is drawn again only when its own figures changed. */
function useShared<T extends object>(next: T | undefined): T | undefined {
  const shown = useRef<T | undefined>(undefined);
  const value = useMemo(() => (next ? sharedWith(shown.current, next) : undefined), [next]);
  useEffect(() => {
    if (value) shown.current = value;
  }, [value]);
  return value;
}

const AtOnce = ({ children }: { children: ReactNode; whole?: boolean }) => children;

/**
 * Its children once the frame that put it on the page is painted; the screen is loading until then.
 * `whole`: its children are drawn from kept figures, a few cards of a known size, and follow in the
 * next commit: drawn as a transition, they were set aside by every read that came in meanwhile (the
 * model's, the sources'), and came up to a second after the upper half on a large ledger.
 */
function AfterUpperPainted({ children, whole }: { children: ReactNode; whole: boolean }) {
  const painted = usePainted();
  const [paintedNow, setPaintedNow] = useState(false);
  useEffect(() => {
    if (!whole) return;
    let live = true;
    void afterPaint().then(() => live && setPaintedNow(true));
    return () => {
      live = false;
    };
  }, [whole]);
  const shown = painted || paintedNow;
  useScreenBusy(!shown);
  return shown ? children : null;
}

/** Calls `then(true)` once the frame it is committed in is painted. */
function OnPainted({ then }: { then: (painted: true) => void }) {
  useEffect(() => {
    let live = true;
    void afterPaint().then(() => live && then(true));
    return () => {
      live = false;
    };
  }, [then]);
  return null;
}

export function OverviewPage() {
  const { memberId } = useApp();
  const navigate = useNavigate();
  const [basis] = useBasis();
  const today = todayIso();
  // Figures kept in the ledger while it has not changed since they were worked out: the whole
  // screen is drawn from them until the live ones are, and is not held for the model or the
  // tracks meanwhile. The model and the tracks are built only once the kept figures are on view
  // (the window is not shared with their build while it draws); the ledger's rows are read meanwhile.
  const keptRead = useKeptOverview(memberId, basis, true);
  // Read again after a write, what was kept before it is not drawn while the answer is awaited.
  const kept = (!keptRead.isRefetching && keptRead.data) || undefined;
  // A revisit, with the model and the tracks in memory, draws it all at once: nothing is due later,
  // and nothing the screen watches changes once it is drawn (a change then held its marker a frame).
  const client = useQueryClient();
  const [warm] = useState(() => client.getQueryData(portfolioQueryKeys(memberId)[0]) !== undefined && client.getQueryData(tracksKey(memberId)) !== undefined);
  const [lowerShown, setLowerShown] = useState(warm);
  // An empty ledger's screen has no lower half to wait for.
  const liveDue = keptRead.isFetched && (!kept || lowerShown || kept.model.empty);
  const portfolio = usePortfolio(undefined, { read: liveDue });
  const tracks = useGrowthTracks(undefined, { enabled: liveDue });
  // A query's rows arrive in a render that cannot pause, and the whole Overview drawn in it held
  // the window for 300 ms on a large ledger: the screen is drawn from them in a render of its own,
  // which gives the window back as it goes, and counts as loading until that render is on view
  // (unless kept figures are on view, which that render only confirms or corrects).
  const loaded = useDeferredValue(portfolio.data);
  const trackData = useDeferredValue(tracks.data);
  useScreenBusy(!kept && (loaded !== portfolio.data || trackData !== tracks.data));
  // Drawn from rows just read, the whole screen was laid out and painted in one frame (over 250 ms
  // after a start): its lower half then follows in a commit of its own. Chosen once per mount: a
  // switch would mount the half afresh.
  const [Lower] = useState(() => (warm ? AtOnce : AfterUpperPainted));
  const sources = useCashSources();
  const viewName = useViewName();
  const refresh = useRefreshPrices();

  const p = loaded?.p;
  useBesideScreen(kept ? WATCHED_BESIDE_KEPT(memberId) : NO_KEYS);
  // This month's figures, from the year built in slices after the tracks.
  const cashYear = useCashYear(fyOf(today), "fy", { holds: !kept, enabled: liveDue });
  // The figures from the live tracks, worked out in slices, kept with the model and tracks they
  // come from: a revisit draws them from memory.
  const building = useMemo(() => {
    if (!p || !trackData) return undefined;
    const byModel = derivedOf(trackData, "overviewFigures", () => new WeakMap<object, Map<string, Kept<TrackFigures>>>());
    let built = byModel.get(p);
    if (!built) byModel.set(p, (built = new Map()));
    return built;
  }, [p, trackData]);
  const live = useSliced(building, `${today}:${basis}`, () => trackFiguresSteps(p!, trackData!, today, basis), false, !kept);
  const liveMonth = useMemo(() => (cashYear.data ? monthFigures(cashYear.data, today) : undefined), [cashYear.data, today]);
  const cash = sources.data;
  const liveModel = useMemo(() => (loaded && cash ? liveModelOf(loaded, cash, today) : undefined), [loaded, cash, today]);
  const keptTracks = useMemo(() => kept && trackPartOf(kept), [kept]);
  const figures = useShared(live ?? keptTracks);
  const model = useShared(liveModel ?? kept?.model);
  // Null when the year has no such month: the kept figures then draw no month card, and wait for nothing.
  const month = live && liveMonth !== undefined ? liveMonth : kept ? kept.month : liveMonth;
  const excluded = figures?.excluded ?? NONE_EXCLUDED;

  // The live figures, once all in, kept for the next start when they differ from what is kept.
  const keptText = useMemo(() => (kept ? JSON.stringify(kept) : null), [kept]);
  const lastKept = useRef<string | null>(null);
  const rows = loaded?.raw;
  useEffect(() => {
    if (!live || liveMonth === undefined || !liveModel || !rows || !trackData || !cash) return;
    const changes = changesBefore(rows, trackData, cash);
    if (changes === undefined) return;
    const value: OverviewFigures = { ...live, month: liveMonth, model: liveModel };
    const text = JSON.stringify(value);
    if (text === keptText || text === lastKept.current) return;
    lastKept.current = text;
    void keepOverview(memberId, basis, today, changes, value);
  }, [live, liveMonth, liveModel, rows, trackData, cash, keptText, memberId, basis, today]);

  const keptCards = figures?.cards;
  const cards = useMemo(() => {
    if (keptCards) return cardsOf(keptCards);
    return p ? classCards(p, [], NONE_EXCLUDED, today, basis) : [];
  }, [p, keptCards, today, basis]);

  const settings = model?.settings ?? NO_SETTINGS;
  const title = memberId !== null ? viewName : settings.family_name || "Our family";
  const header = (
    <PageHeader
      eyebrow={`${todayLong()} · ${memberId !== null ? "one member's view" : "whole family"}`}
      title={title}
      actions={
        <>
          {model && <PriceStatus model={model.status} refresh={refresh} />}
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
  if (!model) {
    return (
      <>
        {header}
        <Loading />
      </>
    );
  }
  if (model.empty) {
    return (
      <>
        {header}
        <div data-overview="ready">
          <EmptyLedger memberName={memberId !== null ? viewName : null} />
        </div>
      </>
    );
  }

  const trackList = live ? trackData?.tracks : undefined;
  const showByMember = memberId === null && model.byMember.length > 1;
  return (
    <>
      {header}
      <div className="space-y-4" data-overview={figures && month !== undefined ? "ready" : "loading"}>
        <MarketsStrip settings={settings} />
        <div className="grid gap-4 xl:grid-cols-[minmax(0,1.35fr)_minmax(0,1fr)]">
          <NetWorthCard figures={model.netWorth} />
          <WhereItSitsCard allocation={model.allocation} />
        </div>
        <ClassCards cards={cards} ytdLabel={periodStarts(today, basis).ytdLabel} loading={!figures} />
        <Lower whole={!!kept && !live}>
          <div className="grid items-start gap-4 xl:grid-cols-[minmax(0,1fr)_300px]">
            <div className="min-w-0 space-y-4">
              <WealthOverTimeCard tracks={trackList} excluded={excluded} first={figures?.wealth} />
              <div className="grid gap-4 min-[1400px]:grid-cols-2">
                {figures && <GrowthByYearCard rows={figures.growthYears} />}
                <NextTwelveMonthsCard figures={model.nextTwelve} />
              </div>
              <LargestHoldingsCard figures={model.largest} />
            </div>
            <div className="min-w-0 space-y-4">
              {month !== undefined && <ThisMonthFigures month={month} />}
              <LedgerCompletenessCard p={model.completeness} />
              <ComingUpCard events={model.events} />
              {figures && <ReturnsByClassCard rows={figures.returns} />}
              {showByMember && <ByMemberCard byMember={model.byMember} />}
            </div>
          </div>
          <OnPainted then={setLowerShown} />
        </Lower>
      </div>
    </>
  );
}
