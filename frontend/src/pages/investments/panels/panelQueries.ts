/** The cached reads the holding panels share: the family's tracks, price series, dividends and dismissed notices. */
import { useQuery } from "@tanstack/react-query";
import { useGrowthTracks } from "@/state/portfolioQueries";
import { getSetting } from "@/bridge";
import { market } from "@/data/market";
import { holdingSeries, liquidFund } from "@/data/whatIf";
import { readTextSet } from "@/engines/corporateActions";

/**
 * Every member's tracks, whatever member the sidebar shows: a holding's
 * own track must be found even while the view is someone else's.
 */
export const useFamilyTracks = () => useGrowthTracks(null);

export function useLiquidFund() {
  return useQuery({ queryKey: ["liquid-fund"], queryFn: liquidFund, staleTime: Infinity });
}

/** The holding's own price series, kept until the page reloads. */
export function useHoldingSeries(kind: string, amfiCode: string | null | undefined, symbol: string | null | undefined) {
  return useQuery({
    queryKey: ["holding-series", kind, amfiCode ?? null, symbol ?? null],
    queryFn: () => holdingSeries(kind, amfiCode, symbol),
    staleTime: Infinity,
    gcTime: Infinity,
    retry: false,
  });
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
