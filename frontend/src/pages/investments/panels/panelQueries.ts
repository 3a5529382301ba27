/** The cached reads the holding panels share: the tracks, price series, dividends and dismissed notices. */
import { queryOptions, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { LEDGER_TABLES, sharedLedger, useGrowthTracks } from "@/state/portfolioQueries";
import { KEPT_UNTIL_WRITTEN } from "@/state/queryClient";
import { dbQuery, getSetting } from "@/bridge";
import { todayIso } from "@/engines/dates";
import type { Track } from "@/engines/growth";
import type { HistoryPoint } from "@/engines/historyRebuild";
import type { Position } from "@/engines/portfolio";
import { market } from "@/data/market";
import { holdingSeries, liquidFund } from "@/data/whatIf";
import { readTextSet } from "@/engines/corporateActions";
import { endingOn, holdingTrack } from "./holdingTrack";

/**
 * Every member's tracks, whatever member the sidebar shows: a holding's
 * own track must be found even while the view is someone else's.
 */
export const useFamilyTracks = () => useGrowthTracks(null);

/** The read behind one holding's own track: the shared ledger and its own month-end prices. */
export function holdingTrackQuery(client: QueryClient, position: Pick<Position, "key" | "memberId"> & { instrument: { id: number } }) {
  const id = position.instrument.id;
  const { key, memberId } = position;
  return queryOptions({
    queryKey: ["portfolio", "holding-track", key],
    meta: { tables: LEDGER_TABLES },
    ...KEPT_UNTIL_WRITTEN,
    queryFn: async () => {
      const [raw, own] = await Promise.all([
        sharedLedger(client),
        dbQuery<HistoryPoint>("SELECT date, value FROM history WHERE key = ? ORDER BY date", [`i:${id}`]),
      ]);
      const asOf = todayIso();
      return { asOf, track: holdingTrack(raw, own, id, memberId, asOf) ?? null };
    },
  });
}

/**
 * One holding's own track; today's value is the model's as the position has
 * it now.
 */
export function useHoldingTrack(position: Position): { track: Track | undefined; isLoading: boolean } {
  const client = useQueryClient();
  const query = useQuery(holdingTrackQuery(client, position));
  const built = query.data;
  const value = position.value;
  const track = useMemo(() => (built?.track ? endingOn(built.track, built.asOf, value) : undefined), [built, value]);
  return { track, isLoading: query.isLoading };
}

export function useLiquidFund() {
  return useQuery({ queryKey: ["liquid-fund"], queryFn: liquidFund, staleTime: Infinity });
}

/** The holding's own price series, kept until the page reloads. */
export const holdingSeriesQuery = (kind: string, amfiCode: string | null | undefined, symbol: string | null | undefined) =>
  queryOptions({
    queryKey: ["holding-series", kind, amfiCode ?? null, symbol ?? null],
    queryFn: () => holdingSeries(kind, amfiCode, symbol),
    staleTime: Infinity,
    gcTime: Infinity,
    retry: false,
  });

export function useHoldingSeries(kind: string, amfiCode: string | null | undefined, symbol: string | null | undefined) {
  return useQuery(holdingSeriesQuery(kind, amfiCode, symbol));
}

const TWELVE_HOURS = 12 * 3_600_000;

export function useDividendHistory(symbol: string | null | undefined) {
  return useQuery({
    queryKey: ["dividends", symbol ?? null],
    queryFn: () => market.dividends(String(symbol)),
    enabled: !!symbol,
    staleTime: TWELVE_HOURS,
    retry: false,
  });
}

export function useDismissedSplits() {
  return useQuery({ queryKey: ["splits-dismissed"], queryFn: async () => readTextSet(await getSetting("splits_dismissed")) });
}
