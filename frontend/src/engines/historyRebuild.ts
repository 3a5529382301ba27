/**
 * Month-end series for the growth views: thinning a price series to one
 * value a month, reading the record of an incomplete rebuild, deciding
 * when a rebuild is due, and exchange rates on past dates.
 */
import { addDays, addMonths, toIsoDate } from "./dates";

export interface SeriesPoint {
  date: string;
  nav: number;
}

export interface HistoryPoint {
  date: string;
  value: number;
}

/** One point per calendar month, the month's latest, dated at the month's end once that day has passed. */
export function monthEndSeries(points: ReadonlyArray<SeriesPoint>, today: string): SeriesPoint[] {
  const latest = new Map<string, SeriesPoint>();
  for (const p of points) {
    const month = p.date.slice(0, 7);
    const have = latest.get(month);
    if (!have || p.date >= have.date) latest.set(month, p);
  }
  return [...latest.entries()]
    .map(([month, p]) => {
      const last = addDays(addMonths(`${month}-01`, 1), -1);
      return { date: last < today ? last : p.date, nav: p.nav };
    })
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** The failures of this month's rebuild; nothing for another month or unreadable text. */
export function incompleteNames(text: string | null | undefined, today: string): string[] {
  if (!text) return [];
  try {
    const v = JSON.parse(text) as { month?: unknown; names?: unknown };
    if (!v || typeof v !== "object" || v.month !== today.slice(0, 7) || !Array.isArray(v.names)) return [];
    return v.names.filter((n): n is string => typeof n === "string");
  } catch {
    return [];
  }
}

/** A holding the rebuild may have left a gap in: its name, its currency, and whether it is valued by the gold price. */
export interface HeldForHistory {
  name: string;
  currency: string | null;
  gold?: boolean;
}

/**
 * The holdings a rebuild's failures leave without a month-end value, by name. A failure is
 * recorded as "<holding>: …", "<currency> rates: …" or "Gold: …"; rates and gold count only
 * through the holdings that need them, so a family with no dollars and no gold hears nothing
 * of the dollar rate or the gold price. The failures' own words are not a name.
 */
export function historyGapNames(failures: ReadonlyArray<string>, held: ReadonlyArray<HeldForHistory>): string[] {
  const names = new Set<string>();
  for (const f of failures) {
    const own = held.find((h) => f.startsWith(`${h.name}: `));
    if (own) {
      names.add(own.name);
      continue;
    }
    const rates = /^([A-Z]{3}) rates: /.exec(f);
    if (rates) {
      for (const h of held) if (h.currency === rates[1] || (rates[1] === "USD" && h.gold)) names.add(h.name);
      continue;
    }
    if (f.startsWith("Gold: ")) for (const h of held) if (h.gold) names.add(h.name);
  }
  return [...names];
}

const RETRY_INCOMPLETE_MS = 3_600_000;

/**
 * A rebuild is due once a month, and again hourly while this month's
 * rebuild left something out.
 */
export function historyRebuildDue(updatedAt: string | null, incomplete: string | null, today: string, now: number): boolean {
  const last = Date.parse(updatedAt ?? "");
  if (!Number.isFinite(last)) return true;
  if (toIsoDate(new Date(last)).slice(0, 7) < today.slice(0, 7)) return true;
  return incompleteNames(incomplete, today).length > 0 && now - last >= RETRY_INCOMPLETE_MS;
}

// ------------------------------------------------------ rates over time

export interface FxRow {
  currency: string;
  rate_to_inr: number;
  date: string;
}

/** The latest rate of each currency; "INR" is 1, a missing one is not a number. */
export function fxNow(fx: ReadonlyArray<FxRow>): (currency: string) => number {
  const latest = new Map<string, FxRow>();
  for (const r of fx) {
    const have = latest.get(r.currency);
    if (!have || r.date > have.date) latest.set(r.currency, r);
  }
  return (currency) => (currency === "INR" ? 1 : (latest.get(currency)?.rate_to_inr ?? Number.NaN));
}

/** A currency's rate on a date: its month-end series before the latest rate's date, else the latest rate. */
export function fxAt(fx: ReadonlyArray<FxRow>, history: Readonly<Record<string, ReadonlyArray<HistoryPoint>>>): (currency: string, date: string) => number {
  const now = fxNow(fx);
  const latestDate = new Map<string, string>();
  for (const r of fx) if (!latestDate.has(r.currency) || r.date > latestDate.get(r.currency)!) latestDate.set(r.currency, r.date);
  return (currency, date) => {
    if (currency === "INR") return 1;
    const series = history[`fx:${currency}`];
    const latest = latestDate.get(currency);
    if (series?.length && latest && date < latest) {
      let value = series[0].value;
      for (const p of series) {
        if (p.date > date) break;
        value = p.value;
      }
      return value;
    }
    return now(currency);
  };
}

/** Rates for the growth views: 0 where nothing is known. */
export function historyRate(
  snapshot: { fx: ReadonlyArray<FxRow> },
  history: Readonly<Record<string, ReadonlyArray<HistoryPoint>>>,
): (currency: string, date: string) => number {
  const at = fxAt(snapshot.fx, history);
  return (currency, date) => {
    const r = at(currency, date);
    return Number.isFinite(r) ? r : 0;
  };
}
