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
