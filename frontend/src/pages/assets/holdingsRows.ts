/**
 * The pure rules under the holdings tables and the maturity ladder: the
 * short text of the time left, the ladder's month labels, the deposit row
 * the tables build from a deposit's summary, and the table's filter.
 */
import { addDays, daysBetween, MONTHS_SHORT } from "@/engines/dates";
import { depositSummary, maturityValueAfterTds, type DepositSummary } from "@/engines/deposits";
import { readNumber } from "@/engines/catalog";
import type { ManualRow } from "@/engines/portfolio";
import { count } from "@/engines/plural";

/** "matured", "12 days", "7 mo", "1 yr 3 mo". Pages add " left" or "in ". */
export function daysLeftText(d: number): string {
  if (d <= 0) return "matured";
  if (d < 60) return count(d, "day");
  const t = Math.round(d / 30.44);
  if (t < 12) return `${t} mo`;
  return `${Math.floor(t / 12)} yr ${t % 12} mo`;
}

/** "Nov 2026" from "2026-11". */
export function monthLabel(key: string): string {
  return `${MONTHS_SHORT[Number(key.slice(5, 7)) - 1]} ${key.slice(0, 4)}`;
}

/**
 * One label per ladder column: the first column and every January with the year, a quarter mark
 * where there is room. A first column right before a January is too narrow for its year: the
 * January's label says it.
 */
export function ladderAxisLabels(keys: ReadonlyArray<string>): string[] {
  let last = -Infinity;
  const isJan = (i: number) => keys[i]?.slice(5, 7) === "01";
  return keys.map((key, i) => {
    const mon = MONTHS_SHORT[Number(key.slice(5, 7)) - 1];
    if (i === 0 && !isJan(0) && isJan(1)) {
      last = i;
      return mon;
    }
    if (i === 0 || isJan(i)) {
      last = i;
      return `${mon} '${key.slice(2, 4)}`;
    }
    if (i % 3 === 0 && i - last >= 3 && !isJan(i + 1) && !isJan(i + 2)) {
      last = i;
      return mon;
    }
    return "";
  });
}

// ------------------------------------------------------------ table rows

export interface HoldingsTableRow {
  id: number;
  name: string;
  memberId: number | null;
  closed: boolean;
  due: string | null;
  value: number;
  search: string;
  groups: Record<string, string>;
}

export interface DepositRow {
  m: ManualRow;
  s: DepositSummary;
  closed: boolean;
  rate: number;
  start: string;
  maturity: string;
  value: number;
  invested: number;
  interest: number;
  atMaturity: number;
  daysLeft: number;
  pct: number;
  rates: number[];
  since: string;
  bank: string;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
const isClosed = (m: ManualRow) => Number(m.asset.is_closed) === 1 || m.asset.is_closed === true;

export function depositTableRow(m: ManualRow, asOf: string): DepositRow {
  const data = m.data;
  const s = depositSummary(data, asOf);
  const closed = isClosed(m);
  const last = s.terms[s.terms.length - 1];
  const closing = data.closed && typeof data.closed === "object" ? (data.closed as Record<string, unknown>) : null;
  const start = str(last?.start) || str(data.start);
  const termEnd = str(last?.maturity) || str(data.maturity);
  const maturity = closed && closing ? str(closing.date) : termEnd;
  const lengthDays = Math.max(1, start && termEnd ? daysBetween(start, termEnd) : 1);
  const gone = start ? (daysBetween(start, asOf) / lengthDays) * 100 : 0;
  return {
    m,
    s,
    closed,
    rate: readNumber(data.rate),
    start,
    maturity,
    value: closed ? readNumber(closing?.amount) : s.value,
    invested: s.invested,
    interest: s.gain,
    atMaturity: closed ? readNumber(closing?.amount) : last ? maturityValueAfterTds(data, last) : 0,
    daysLeft: termEnd ? daysBetween(asOf, termEnd) : 0,
    pct: closed ? 100 : Math.min(100, Math.max(0, gone)),
    rates: s.terms.map((t) => readNumber(t.rate)),
    since: str(s.terms[0]?.start) || str(data.start),
    bank: (m.asset.institution ?? "").trim() || "—",
  };
}

export type HoldingStatus = "active" | "soon" | "closed";

export interface HoldingFilter<R extends HoldingsTableRow> {
  status: HoldingStatus;
  holder: string;
  month: string | null;
  search: string;
  sort: { key: string; desc: boolean };
  columns: ReadonlyArray<{ key: string; sort?: (row: R) => number | string }>;
  asOf: string;
}

export function filterHoldings<R extends HoldingsTableRow>(rows: ReadonlyArray<R>, f: HoldingFilter<R>): R[] {
  const soon = addDays(f.asOf, 90);
  let out = rows.filter((r) => (f.status === "closed" ? r.closed : !r.closed && (f.status !== "soon" || (!!r.due && r.due <= soon))));
  if (f.holder === "joint") out = out.filter((r) => r.memberId === null);
  else if (f.holder) out = out.filter((r) => String(r.memberId) === f.holder);
  if (f.month) out = out.filter((r) => !!r.due && r.due.slice(0, 7) === f.month);
  const q = f.search.trim().toLowerCase();
  if (q) out = out.filter((r) => `${r.name} ${r.search}`.toLowerCase().includes(q));
  const column = f.columns.find((c) => c.key === f.sort.key && c.sort);
  const value = (r: R): number | string => (f.sort.key === "name" ? r.name.toLowerCase() : column?.sort ? column.sort(r) : r.value);
  const dir = f.sort.desc ? -1 : 1;
  return [...out].sort((a, b) => {
    const x = value(a);
    const y = value(b);
    return (x > y ? 1 : x < y ? -1 : 0) * dir;
  });
}
