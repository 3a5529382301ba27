/**
 * Typed calls of the native market-data commands and the instrument row
 * they serve. Replies arrive as JSON; these wrappers only name their shape.
 */
import { api, type SearchHit } from "@/bridge";

export type { SearchHit };

export interface Quote {
  symbol: string;
  price: number | null;
  prev_close: number | null;
  currency: string | null;
  date: string | null;
  error: string | null;
}

export interface NavPoint {
  date: string;
  nav: number;
}

export interface FxRate {
  currency: string;
  rate: number;
  date: string;
}

export interface DividendHistory {
  dividends: NavPoint[];
  splits: NavPoint[];
}

export interface Listing {
  symbol: string;
  name: string;
  isin: string;
  listed: string | null;
}

export interface SymbolChange {
  name: string;
  old: string;
  new: string;
  date: string | null;
}

/** A row of `instruments` as `SELECT *` reads it. */
export interface InstrumentRow {
  id: number;
  kind: string;
  name: string;
  isin: string | null;
  amfi_code: string | null;
  symbol: string | null;
  exchange: string | null;
  currency: string;
  country: string;
  category: string | null;
  data: string | null;
  [column: string]: unknown;
}

const list = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);

export const market = {
  quotes: async (symbols: string[]) => list<Quote>(await api.quotes(symbols)),
  fx: async (currencies: string[]) => list<FxRate>(await api.fx(currencies)),
  mfHistory: async (code: string) => list<NavPoint>(await api.mfHistory(code)),
  history: async (symbol: string) => list<NavPoint>(await api.history(symbol)),
  historyWeekly: async (symbol: string) => list<NavPoint>(await api.historyWeekly(symbol)),
  fxHistory: async (currency: string, start: string) => list<NavPoint>(await api.fxHistory(currency, start)),
  priceOn: async (symbol: string, date: string) => ((await api.priceOn(symbol, date)) as NavPoint | null) ?? null,
  /** The day's high on the last trading day on or before date, or null. */
  priceHighOn: async (symbol: string, date: string): Promise<NavPoint | null> => (await api.priceHighOn(symbol, date)) ?? null,
  /** Shares, ETFs, funds and crypto matching a name or symbol, at most 12. */
  search: async (query: string) => list<SearchHit>(await api.search(query)),
  dividends: async (symbol: string): Promise<DividendHistory> => {
    const h = ((await api.dividends(symbol)) ?? {}) as Partial<DividendHistory>;
    return { dividends: list<NavPoint>(h.dividends), splits: list<NavPoint>(h.splits) };
  },
  nseEquities: async () => list<Listing>(await api.nseEquities()),
  nseSymbolChanges: async () => list<SymbolChange>(await api.nseSymbolChanges()),
};
