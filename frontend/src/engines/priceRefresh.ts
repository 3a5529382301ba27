/**
 * The pure side of the price refresh: quote currencies published in minor
 * units, and the market strip of five indices with its cached bases.
 */
import { addDays } from "./dates";

/** Quote currency codes that mean a minor unit of another currency. */
export const QUOTE_UNITS: Readonly<Record<string, { currency: string; scale: number }>> = {
  GBp: { currency: "GBP", scale: 0.01 },
  GBX: { currency: "GBP", scale: 0.01 },
  ZAc: { currency: "ZAR", scale: 0.01 },
  ILA: { currency: "ILS", scale: 0.01 },
};

/**
 * The currency a quote is really in and the factor that turns its price into that currency.
 * Only a three-letter code names a currency: anything else in a reply is no currency, so it
 * never becomes the one an instrument's every value is read in.
 */
export function quoteUnit(code: string | null | undefined): { currency: string | null; scale: number } {
  if (!code) return { currency: null, scale: 1 };
  const known = QUOTE_UNITS[code];
  if (known) return known;
  const upper = code.toUpperCase();
  return { currency: /^[A-Z]{3}$/.test(upper) ? upper : null, scale: 1 };
}

/** A stored `quote_scale_<id>` when it is a positive number, else 1. */
export function readQuoteScale(text: string | null | undefined): number {
  const n = Number(text ?? "");
  return text && Number.isFinite(n) && n > 0 ? n : 1;
}

/** Previous closes further back than this are not a previous close. */
export const PREV_CLOSE_MAX_GAP_DAYS = 5;

// ------------------------------------------------------------ market strip

export const MARKET_INDICATORS: ReadonlyArray<{ symbol: string; name: string }> = [
  { symbol: "^NSEI", name: "Nifty 50" },
  { symbol: "^BSESN", name: "Sensex" },
  { symbol: "^GSPC", name: "S&P 500" },
  { symbol: "^IXIC", name: "Nasdaq" },
  { symbol: "USDINR=X", name: "USD / INR" },
];

export interface StripQuote {
  price: number;
  prev: number | null;
  date: string | null;
}

export interface StripBases {
  month: number | null;
  year: number | null;
}

export interface IndicatorCache {
  fetchedAt: string;
  quotes: Record<string, StripQuote>;
  baseMonth: string;
  bases: Record<string, StripBases>;
}

export interface IndicatorRow {
  indicator: { symbol: string; name: string };
  level: number | null;
  date: string | null;
  day: number | null;
  dayPct: number | null;
  mtdPct: number | null;
  ytdPct: number | null;
}

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === "object" && !Array.isArray(v);

/** The stored strip cache; text that is not a JSON object with `quotes` is no cache. */
export function readIndicatorCache(text: string | null | undefined): IndicatorCache | null {
  if (!text) return null;
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(v) || !isObject(v.quotes)) return null;
  return {
    fetchedAt: typeof v.fetchedAt === "string" ? v.fetchedAt : "",
    quotes: v.quotes as Record<string, StripQuote>,
    baseMonth: typeof v.baseMonth === "string" ? v.baseMonth : "",
    bases: isObject(v.bases) ? (v.bases as Record<string, StripBases>) : {},
  };
}

/** The closes the month and year changes are measured from: the ends of last month and last year. */
export function stripBaseDates(today: string): { month: string; year: string } {
  return {
    month: addDays(`${today.slice(0, 7)}-01`, -1),
    year: `${Number(today.slice(0, 4)) - 1}-12-31`,
  };
}

const change = (price: number, base: number | null | undefined) =>
  typeof base === "number" && base > 0 ? price / base - 1 : null;

export function indicatorRows(cache: IndicatorCache | null): IndicatorRow[] {
  return MARKET_INDICATORS.map((indicator) => {
    const q = cache?.quotes[indicator.symbol];
    if (!q || !(typeof q.price === "number" && q.price > 0)) {
      return { indicator, level: null, date: null, day: null, dayPct: null, mtdPct: null, ytdPct: null };
    }
    const b = cache?.bases[indicator.symbol];
    const prev = typeof q.prev === "number" && q.prev > 0 ? q.prev : null;
    return {
      indicator,
      level: q.price,
      date: q.date ?? null,
      day: prev === null ? null : q.price - prev,
      dayPct: change(q.price, prev),
      mtdPct: change(q.price, b?.month),
      ytdPct: change(q.price, b?.year),
    };
  });
}
