/**
 * Calendar dates for every screen and engine.
 *
 * A date is the ledger's text "YYYY-MM-DD" (only the first ten characters
 * count); a month key is "YYYY-MM". All arithmetic runs on the local
 * calendar at local midnight, never through UTC, so a date read in a
 * time zone with daylight saving never slips a day.
 *
 * Financial year N runs from 1 April N to 31 March N + 1 (`fyStart`,
 * `fyEnd`, `fyOf`, `inFy`, labelled by `fyLabel`).
 *
 * The user's preferred way of typing and showing dates lives here as a
 * tiny observable store (`getDateFormat`, `setDateFormat`,
 * `subscribeDateFormat`); the React hook over it is `useDateFormat` in ui/.
 */


export const EM_DASH = "—";

export const MONTHS_SHORT = [
  "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
] as const;

export const MONTHS_LONG = [
  "January", "February", "March", "April", "May", "June",
  "July", "August", "September", "October", "November", "December",
] as const;

// ---------------------------------------------------------------- basics

const pad2 = (n: number) => String(n).padStart(2, "0");
const pad4 = (n: number) => String(n).padStart(4, "0");

/** Year, zero-padded month and day of a local date object. */
export function toIsoDate(d: Date): string {
  return `${pad4(d.getFullYear())}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** Local midnight of a date text; a missing month or day counts as 1. */
export function parseIsoDate(date: string): Date {
  const [y, m, d] = date.slice(0, 10).split("-").map((p) => Number(p));
  const out = new Date(2000, 0, 1);
  // setFullYear keeps years below 100 literal (new Date(50, …) would mean 1950).
  out.setFullYear(y || 0, (m || 1) - 1, d || 1);
  out.setHours(0, 0, 0, 0);
  return out;
}

/** Today's local date. */
export function todayIso(): string {
  return toIsoDate(new Date());
}

/**
 * What a typed date stands for. `happened`: something that has already taken place (bought, sold,
 * paid, redeemed, prepaid, opened, valued, moved in or out, received), so never after today.
 * `ahead`: a date that may lie in the future (a maturity, the end of a cover, an EMI, a planned
 * renewal).
 */
export type DateKind = "happened" | "ahead";

/** The latest date a field of this kind takes: `max`, and for what has happened no later than today. */
export function latestDate(kind: DateKind, max: string | undefined, today: string = todayIso()): string | undefined {
  if (kind !== "happened") return max || undefined;
  return max && max < today ? max : today;
}

/** Days since 1970-01-01 of a Gregorian date, by arithmetic; an out-of-range day runs on. */
function civilDayNumber(y: number, m: number, d: number): number {
  const year = m <= 2 ? y - 1 : y;
  const era = Math.floor(year / 400);
  const yoe = year - era * 400;
  const doy = Math.floor((153 * ((m + 9) % 12) + 2) / 5) + d - 1;
  return era * 146097 + yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy - 719468;
}

/** The Gregorian date of a day number (the inverse of `civilDayNumber`). */
function civilFromDayNumber(n: number): string {
  const z = n + 719468;
  const era = Math.floor(z / 146097);
  const doe = z - era * 146097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) - Math.floor(doe / 146096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const d = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const m = mp < 10 ? mp + 3 : mp - 9;
  return `${pad4(era * 400 + yoe + (m <= 2 ? 1 : 0))}-${pad2(m)}-${pad2(d)}`;
}

function digitsAt(s: string, from: number, to: number): number {
  let n = 0;
  for (let i = from; i < to; i++) {
    const c = s.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return -1;
    n = n * 10 + c;
  }
  return n;
}

/**
 * Whole days from 1970-01-01 to a date text, by arithmetic: engines count days in their
 * innermost loops, so the usual "YYYY-MM-DD" form never builds a Date object.
 */
export function dayNumber(date: string): number {
  if (date.length >= 10 && date.charCodeAt(4) === 45 && date.charCodeAt(7) === 45) {
    const y = digitsAt(date, 0, 4);
    const m = digitsAt(date, 5, 7);
    const d = digitsAt(date, 8, 10);
    if (y >= 0 && m >= 1 && m <= 12 && d >= 0) return civilDayNumber(y, m, d || 1);
  }
  const t = parseIsoDate(date);
  return civilDayNumber(t.getFullYear(), t.getMonth() + 1, t.getDate());
}

/** Whole calendar days from a to b (a daylight-saving hour never shifts a day). */
export function daysBetween(a: string, b: string): number {
  return dayNumber(b) - dayNumber(a);
}

export function yearsBetween(a: string, b: string): number {
  return daysBetween(a, b) / 365;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const isLeapYear = (y: number) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;

function daysInMonth(year: number, month1: number): number {
  return month1 === 2 && isLeapYear(year) ? 29 : MONTH_DAYS[month1 - 1];
}

const TWO_DIGITS = Array.from({ length: 32 }, (_, i) => pad2(i));

/** The position of the last date on or before the date in dates (in order), or -1. */
export function lastDateOnOrBefore(dates: ReadonlyArray<string>, date: string): number {
  let lo = 0;
  let hi = dates.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (dates[mid] <= date) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

/** Same day n months on, clamped to the end of the target month (Jan 31 + 1 → Feb 28/29). */
export function addMonths(date: string, n: number): string {
  let y: number, m: number, d: number;
  // Engines step schedules month by month: the usual "YYYY-MM-DD" is read digit by digit.
  if (date.length >= 10 && date.charCodeAt(4) === 45 && date.charCodeAt(7) === 45) {
    y = digitsAt(date, 0, 4);
    m = digitsAt(date, 5, 7);
    d = digitsAt(date, 8, 10);
  } else {
    y = m = d = -1;
  }
  if (y < 0 || m < 0 || d < 0) [y, m, d] = date.slice(0, 10).split("-").map((p) => Number(p));
  const index = (m || 1) - 1 + n;
  const year = (y || 0) + Math.floor(index / 12);
  const month1 = (((index % 12) + 12) % 12) + 1;
  const day = Math.min(d || 1, daysInMonth(year, month1));
  return `${year >= 1000 && year <= 9999 ? year : pad4(year)}-${TWO_DIGITS[month1]}-${TWO_DIGITS[day]}`;
}


export function addDays(date: string, n: number): string {
  return civilFromDayNumber(dayNumber(date) + n);
}

/** A date only when month, day and year make a real day between 1900 and 2200. */
export function isoFromParts(year: number, month: number, day: number): string | null {
  if (![year, month, day].every(Number.isInteger)) return null;
  if (month < 1 || month > 12 || day < 1 || year < 1900 || year > 2200) return null;
  if (day > daysInMonth(year, month)) return null;
  return `${pad4(year)}-${pad2(month)}-${pad2(day)}`;
}

// ------------------------------------------------------- financial years

/** "FY 2024-25"; the century wraps ("FY 2099-00"). */
export function fyLabel(startYear: number): string {
  return `FY ${startYear}-${pad2((startYear + 1) % 100)}`;
}

/** The financial year a date falls in: its year, less one before 1 April. */
export function fyOf(date: string): number {
  const year = Number(date.slice(0, 4));
  return date.slice(5, 10) < "04-01" ? year - 1 : year;
}

export function fyStart(fy: number): string {
  return `${pad4(fy)}-04-01`;
}

export function fyEnd(fy: number): string {
  return `${pad4(fy + 1)}-03-31`;
}

/** True when a date is present and lies in FY N (dates compare as text). */
export function inFy(date: string | null | undefined, fy: number): boolean {
  if (!date) return false;
  const d = date.slice(0, 10);
  return d >= fyStart(fy) && d <= fyEnd(fy);
}

// -------------------------------------------------------------- display

/** "5 Mar 2025"; empty gives "—". */
export function fmtDate(date: string | null | undefined): string {
  if (!date) return EM_DASH;
  const d = parseIsoDate(date);
  if (Number.isNaN(d.getTime())) return EM_DASH;
  return `${d.getDate()} ${MONTHS_SHORT[d.getMonth()]} ${d.getFullYear()}`;
}

/** "Mar 2025" from a month key or a date; empty gives "—". */
export function fmtMonth(monthOrDate: string | null | undefined): string {
  if (!monthOrDate) return EM_DASH;
  const d = parseIsoDate(monthOrDate.length <= 7 ? `${monthOrDate}-01` : monthOrDate);
  if (Number.isNaN(d.getTime())) return EM_DASH;
  return `${MONTHS_SHORT[d.getMonth()]} ${d.getFullYear()}`;
}

/** "March 2025" from a month key or a date; empty gives "—". */
export function fmtMonthLong(monthOrDate: string | null | undefined): string {
  if (!monthOrDate) return EM_DASH;
  const d = parseIsoDate(monthOrDate.length <= 7 ? `${monthOrDate}-01` : monthOrDate);
  if (Number.isNaN(d.getTime())) return EM_DASH;
  return `${MONTHS_LONG[d.getMonth()]} ${d.getFullYear()}`;
}

function parseInstant(instant: string | null | undefined): Date | null {
  if (!instant) return null;
  const d = new Date(instant);
  return Number.isNaN(d.getTime()) ? null : d;
}

/** "5 Mar 2025, 9:05 pm" in local time; empty or unreadable gives "—". */
export function fmtDateTime(instant: string | null | undefined): string {
  const d = parseInstant(instant);
  if (!d) return EM_DASH;
  const h = d.getHours();
  const clock = `${h % 12 === 0 ? 12 : h % 12}:${pad2(d.getMinutes())} ${h < 12 ? "am" : "pm"}`;
  return `${fmtDate(toIsoDate(d))}, ${clock}`;
}

/**
 * "just now", "12 min ago", "3 h ago"; undefined from a day on (the caller
 * then shows `fmtDate` of the instant's local date) and for unreadable input.
 */
export function timeAgo(
  instant: string | null | undefined,
  now: Date | number = Date.now(),
): string | undefined {
  const d = parseInstant(instant);
  if (!d) return undefined;
  const minutes = Math.floor((Number(now) - d.getTime()) / 60_000);
  if (minutes < 1) return "just now";
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} h ago`;
  return undefined;
}

/** Day of the month and its abbreviation, for calendar tiles. */
export function dayTile(date: string): { day: number; mon: string } {
  const d = parseIsoDate(date);
  return { day: d.getDate(), mon: MONTHS_SHORT[d.getMonth()] };
}

/** Today in words, e.g. "Wednesday, 16 December 2026". */
export function todayLong(): string {
  return new Date().toLocaleDateString("en-IN", {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  });
}

// --------------------------------------------------- the date-format store

export type DateFormat = "dd/mm/yyyy" | "dd-mmm-yyyy" | "yyyy-mm-dd" | "mm/dd/yyyy";

/** The four formats in picker order, with the label shown for each. */
export const DATE_FORMATS: ReadonlyArray<{ value: DateFormat; label: string }> = [
  { value: "dd/mm/yyyy", label: "DD/MM/YYYY" },
  { value: "dd-mmm-yyyy", label: "DD-Mon-YYYY" },
  { value: "yyyy-mm-dd", label: "YYYY-MM-DD" },
  { value: "mm/dd/yyyy", label: "MM/DD/YYYY" },
];

export const DEFAULT_DATE_FORMAT: DateFormat = "dd/mm/yyyy";

export function dateFormatLabel(format: DateFormat): string {
  return DATE_FORMATS.find((f) => f.value === format)?.label ?? "DD/MM/YYYY";
}

let currentFormat: DateFormat = DEFAULT_DATE_FORMAT;
const formatListeners = new Set<() => void>();

export function getDateFormat(): DateFormat {
  return currentFormat;
}

/** Stores one of the four formats and tells every subscriber; anything else is ignored. */
export function setDateFormat(value: unknown): void {
  if (!DATE_FORMATS.some((f) => f.value === value) || value === currentFormat) return;
  currentFormat = value as DateFormat;
  for (const listener of [...formatListeners]) listener();
}

export function subscribeDateFormat(listener: () => void): () => void {
  formatListeners.add(listener);
  return () => {
    formatListeners.delete(listener);
  };
}

// ------------------------------------------------------- typed dates

/** A date shown in the user's format ("" when the value is not a date). */
export function formatDateInput(date: string | null | undefined, format: DateFormat = currentFormat): string {
  if (!date || !/^\d{4}-\d{2}-\d{2}/.test(date)) return "";
  const y = date.slice(0, 4);
  const m = date.slice(5, 7);
  const d = date.slice(8, 10);
  switch (format) {
    case "yyyy-mm-dd":
      return `${y}-${m}-${d}`;
    case "mm/dd/yyyy":
      return `${m}/${d}/${y}`;
    case "dd-mmm-yyyy":
      return `${d}-${MONTHS_SHORT[Number(m) - 1] ?? m}-${y}`;
    default:
      return `${d}/${m}/${y}`;
  }
}

/** Two-digit years: up to 50 is this century, above it the last. */
function fullYear(text: string): number {
  const n = Number(text);
  if (text.length === 2) return n <= 50 ? 2000 + n : 1900 + n;
  return n;
}

function monthFromName(name: string): number | null {
  const i = MONTHS_SHORT.findIndex((m) => m.toLowerCase() === name.slice(0, 3).toLowerCase());
  return i < 0 ? null : i + 1;
}

const NAMED = /^(\d{1,2})[-/. ]+([a-z]{3,9})[-/., ]+(\d{4}|\d{2})$/i;
const YEAR_FIRST = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/;
const NUMERIC = /^(\d{1,2})[-/. ](\d{1,2})[-/. ](\d{4}|\d{2})$/;
const EIGHT_DIGITS = /^(\d{2})(\d{2})(\d{4})$/;

/**
 * A date the user typed, read leniently: "5 March 2025", "05-mar-25",
 * "2025.4.3", "03/04/2025" (day first unless the format is month first),
 * "03042025". Days that do not exist and years outside 1900-2200 give null.
 */
export function parseDateInput(text: string | null | undefined, format: DateFormat = currentFormat): string | null {
  const t = (text ?? "").trim();
  if (!t) return null;
  let m = NAMED.exec(t);
  if (m) {
    const month = monthFromName(m[2]);
    return month ? isoFromParts(fullYear(m[3]), month, Number(m[1])) : null;
  }
  m = YEAR_FIRST.exec(t);
  if (m) return isoFromParts(Number(m[1]), Number(m[2]), Number(m[3]));
  m = NUMERIC.exec(t) ?? EIGHT_DIGITS.exec(t);
  if (m) {
    const [a, b] = [Number(m[1]), Number(m[2])];
    const year = fullYear(m[3]);
    return format === "mm/dd/yyyy" ? isoFromParts(year, a, b) : isoFromParts(year, b, a);
  }
  return null;
}

const STATEMENT_NAMED = /^(\d{1,2})[-/ ]([a-z]{3})[-/ ](\d{4})$/i;
const STATEMENT_NUMERIC = /^(\d{1,2})[-/](\d{1,2})[-/](\d{4})$/;

/** A date as statements print it ("05-Mar-2025", "5/3/2025"), strictly; impossible days give null. */
export function parseStatementDate(text: string | null | undefined): string | null {
  const t = (text ?? "").trim();
  let day: number, month: number | null, year: number;
  let m = STATEMENT_NAMED.exec(t);
  if (m) {
    [day, month, year] = [Number(m[1]), monthFromName(m[2]), Number(m[3])];
  } else if ((m = STATEMENT_NUMERIC.exec(t))) {
    [day, month, year] = [Number(m[1]), Number(m[2]), Number(m[3])];
  } else {
    return null;
  }
  if (!month) return null;
  const iso = `${pad4(year)}-${pad2(month)}-${pad2(day)}`;
  return toIsoDate(parseIsoDate(iso)) === iso ? iso : null;
}
