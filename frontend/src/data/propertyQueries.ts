/**
 * Cached reads of the property ledger and the rate cards for the screens.
 * Every write marks the cache stale through the page's own invalidation;
 * saving rate cards refreshes their query itself.
 */
import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { UserCard } from "@/engines/rateCards";
import { listProperties, loadProperty } from "./property";
import { loadRateCards, saveUserCards } from "./rateCards";

export const PROPERTY_QUERY_KEY = (id: number) => ["property", id] as const;
export const PROPERTIES_QUERY_KEY = ["properties"] as const;
export const RATE_CARDS_QUERY_KEY = ["fdRateCards"] as const;

/** One property with its asset, parsed data, ledger parts and documents; null once it is gone. */
export function useProperty(id: number) {
  return useQuery({ queryKey: PROPERTY_QUERY_KEY(id), queryFn: () => loadProperty(id) });
}

/** Every property by name, for pickers. */
export function useProperties() {
  return useQuery({ queryKey: PROPERTIES_QUERY_KEY, queryFn: listProperties });
}

/** The user's rate cards, every bank with them merged in, and a save that refreshes both. */
export function useRateCards() {
  const client = useQueryClient();
  const query = useQuery({ queryKey: RATE_CARDS_QUERY_KEY, queryFn: loadRateCards });
  return {
    loading: query.isPending,
    user: query.data?.user ?? [],
    banks: query.data?.banks ?? [],
    save: async (cards: ReadonlyArray<UserCard>) => {
      await saveUserCards(cards);
      await client.invalidateQueries({ queryKey: RATE_CARDS_QUERY_KEY });
    },
  };
}
