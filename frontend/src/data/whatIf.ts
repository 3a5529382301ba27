/**
 * The price series the paths not taken replay into, fetched once while the
 * page stays loaded; a failed fetch is forgotten so a later choice tries
 * again. Also the liquid fund the family's scheme list offers.
 */
import { dbQueryOne } from "@/bridge";
import { keptFromLedger } from "@/engines/ledgerCaches";
import { liquidChoice, type BenchmarkChoice, type PricePoint } from "@/engines/whatIf";
import { market, type NavPoint, type SearchHit } from "./market";

/** Dated values above 0 in date order. */
export function toSeries(points: ReadonlyArray<NavPoint>): PricePoint[] {
  return points
    .filter((p) => typeof p?.date === "string" && Number(p.nav) > 0)
    .map((p) => ({ date: p.date, value: Number(p.nav) }))
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

const series = new Map<string, Promise<PricePoint[]>>();
const weekly = new Map<string, Promise<PricePoint[]>>();
// Which series were fetched tells what the family holds.
keptFromLedger(() => {
  series.clear();
  weekly.clear();
});

function remembered(cache: Map<string, Promise<PricePoint[]>>, key: string, fetch: () => Promise<NavPoint[]>): Promise<PricePoint[]> {
  let p = cache.get(key);
  if (!p) {
    p = fetch().then(toSeries);
    cache.set(key, p);
    p.catch(() => cache.delete(key));
  }
  return p;
}

/** A fund's daily NAVs or a symbol's monthly closes; a rate needs none. */
export function benchmarkSeries(choice: BenchmarkChoice): Promise<PricePoint[]> {
  if (choice.kind === "mf") return remembered(series, `mf:${choice.code}`, () => market.mfHistory(choice.code));
  if (choice.kind === "symbol") return remembered(series, `sym:${choice.symbol}`, () => market.history(choice.symbol));
  return Promise.resolve([]);
}

export function weeklySeries(symbol: string): Promise<PricePoint[]> {
  return remembered(weekly, symbol, () => market.historyWeekly(symbol));
}

/** The series of a holding itself: a fund's daily NAVs, else a share's weekly closes; none without a code. */
export function holdingSeries(kind: string, amfiCode: string | null | undefined, symbol: string | null | undefined): Promise<PricePoint[] | null> {
  if (kind === "mf" && amfiCode) return benchmarkSeries({ kind: "mf", code: String(amfiCode), label: "" });
  if (symbol) return weeklySeries(symbol);
  return Promise.resolve(null);
}

const LIQUID_SQL =
  "SELECT code, name FROM mf_schemes WHERE name LIKE '%Liquid%' AND name LIKE '%Direct%' AND name LIKE '%Growth%' ORDER BY (name LIKE '%ICICI%') DESC, length(name) LIMIT 1";

/** A direct growth liquid fund from the scheme list, or null (none, or the read failed). */
export async function liquidFund(): Promise<BenchmarkChoice | null> {
  try {
    return liquidChoice(await dbQueryOne<{ code: string; name: string }>(LIQUID_SQL));
  } catch {
    return null;
  }
}

/** Shares, ETFs and coins the market search finds for a text; funds are searched in the scheme list. */
export async function searchListed(text: string): Promise<SearchHit[]> {
  return (await market.search(text)).filter((h) => h && h.kind !== "MUTUALFUND");
}
