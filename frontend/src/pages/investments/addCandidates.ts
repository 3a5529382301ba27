/** What the add dialog offers: the four kinds of instrument, and search results turned into instruments to add. */
import type { SchemeRow } from "@/data/funds";
import type { SearchHit } from "@/data/market";
import type { InstrumentInput } from "@/data/records";

export type AddKind = "mf" | "in" | "intl" | "crypto";

export const ADD_KINDS: ReadonlyArray<{ key: AddKind; label: string; short: string; placeholder: string }> = [
  { key: "mf", label: "Mutual fund", short: "Any AMFI scheme · daily NAV, SIPs", placeholder: "Fund name, e.g. parag flexi direct" },
  { key: "in", label: "Indian stock / ETF", short: "NSE / BSE shares, ETFs, REITs", placeholder: "Company or symbol, e.g. HDFC Bank, NIFTYBEES" },
  { key: "intl", label: "International share / ETF", short: "US and other markets, in their currency", placeholder: "e.g. Apple, VT, Vanguard S&P 500" },
  { key: "crypto", label: "Crypto", short: "Bitcoin, Ether and others", placeholder: "e.g. Bitcoin" },
];

export type Candidate = InstrumentInput & { price: number | null };

export const schemeCandidate = (s: SchemeRow): Candidate => ({
  kind: "mf",
  name: s.name,
  amfi_code: s.code,
  isin: s.isin_growth,
  symbol: null,
  exchange: null,
  currency: "INR",
  country: "IN",
  price: s.nav,
});

const indian = (symbol: string) => /\.(NS|BO)$/.test(symbol);

/** The market search's hits that fit the kind being added, as instruments. */
export function marketCandidates(kind: Exclude<AddKind, "mf">, hits: ReadonlyArray<SearchHit>): Candidate[] {
  const keep = hits.filter((h) => {
    if (kind === "crypto") return h.kind === "CRYPTOCURRENCY";
    if (kind === "in") return indian(h.symbol);
    return h.kind !== "CRYPTOCURRENCY" && !indian(h.symbol) && h.kind !== "MUTUALFUND";
  });
  return keep.map((h) => ({
    kind: h.kind === "ETF" ? "etf" : h.kind === "CRYPTOCURRENCY" ? "crypto" : "stock",
    name: h.name || h.symbol,
    amfi_code: null,
    isin: null,
    symbol: h.symbol,
    exchange: h.exchange || null,
    currency: kind === "in" || h.symbol.endsWith("-INR") ? "INR" : "USD",
    country: kind === "in" ? "IN" : "US",
    price: null,
  }));
}
