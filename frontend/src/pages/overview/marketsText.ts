/** How old the markets strip's figures are, in words shown under it. */
import { fmtDate, timeAgo, todayIso } from "@/engines/dates";

const dayText = (date: string, today: string) => (date.slice(0, 4) === today.slice(0, 4) ? fmtDate(date).replace(/ \d{4}$/, "") : fmtDate(date));

/**
 * "Close or last price on 17 Dec · fetched 2 h ago"; markets that closed on different days give
 * the span ("on 16 Dec to 17 Dec"). Nothing without a dated quote.
 */
export function stripAgeText(
  dates: ReadonlyArray<string | null>,
  fetchedAt: string | null | undefined,
  now: Date = new Date(),
  today: string = todayIso(),
): string | null {
  const known = dates.filter((d): d is string => !!d).sort();
  if (!known.length) return null;
  const first = dayText(known[0], today);
  const last = dayText(known[known.length - 1], today);
  const ago = timeAgo(fetchedAt, now);
  return `Close or last price on ${first === last ? first : `${first} to ${last}`}${ago ? ` · fetched ${ago}` : ""}`;
}
