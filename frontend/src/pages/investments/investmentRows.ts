/**
 * How the investments list sorts, groups and sums market holdings: the
 * four investment types, the second line of a row, group totals with
 * their XIRR, and the list's filter and sort rules.
 */
import { xirr, type CashFlow } from "@/engines/xirr";
import type { Position } from "@/engines/portfolio";
import type { Steps } from "@/engines/slices";
import { nextSort, type SortState } from "@/ui";

export type InvestmentType = "stocks" | "eq" | "debt" | "intl";

export const INVESTMENT_TYPES: ReadonlyArray<{ key: InvestmentType; label: string; color: string }> = [
  { key: "stocks", label: "Stocks & ETFs", color: "var(--cat-stocks)" },
  { key: "eq", label: "Equity funds", color: "var(--cat-equity)" },
  { key: "debt", label: "Debt & hybrid funds", color: "var(--cat-debt)" },
  { key: "intl", label: "International", color: "var(--cat-property)" },
];

/** Column titles of the name, units and price columns, per type, or without type grouping. */
export function columnTitles(type: InvestmentType | null): { name: string; units: string; price: string } {
  if (type === "stocks" || type === "intl") return { name: "Share / ETF", units: "Qty", price: "Price" };
  if (type === "eq" || type === "debt") return { name: "Fund", units: "Units", price: "NAV" };
  return { name: "Instrument", units: "Units", price: "NAV / price" };
}

type Typed = Pick<Position, "bucket"> & { instrument: Pick<Position["instrument"], "kind" | "currency"> };

export function investmentType(p: Typed): InvestmentType {
  if (p.instrument.currency && p.instrument.currency !== "INR") return "intl";
  if (p.instrument.kind === "mf") return p.bucket === "mf_debt" ? "debt" : "eq";
  return "stocks";
}

export interface PositionStats {
  count: number;
  invested: number;
  value: number;
  gain: number;
  day: number;
  dividends: number;
  xirr: number | null;
}

type Summed = Pick<Position, "invested" | "value" | "closed" | "realized" | "dayChange" | "dividends" | "flows">;

/** Totals of a group of rows; the XIRR counts every row's money plus what the open ones are worth today. */
export function positionStats(rows: ReadonlyArray<Summed>, today: string): PositionStats {
  if (!rows.length) return sumStats(rows, today);
  // A set of rows in any order is one set: the list sorts a type's rows by value, the cards
  // above it take them as the model lists them, and both show the same totals.
  const ids = rows.map(rowId);
  let first = 0;
  for (let i = 1; i < ids.length; i++) if (ids[i] < ids[first]) first = i;
  const sorted = [...ids].sort((x, y) => x - y);
  const key = `${today}|${sorted.join(",")}`;
  let bySet = statsByFirstRow.get(rows[first]);
  if (!bySet) statsByFirstRow.set(rows[first], (bySet = new Map()));
  let stats = bySet.get(key);
  if (!stats) {
    if (bySet.size >= MAX_KEPT_SETS) bySet.clear();
    // Summed in one order, so the figures never depend on which list asked first.
    const inOrder = rows.map((r, i) => ({ r, id: ids[i] })).sort((x, y) => x.id - y.id);
    bySet.set(key, (stats = sumStats(inOrder.map((x) => x.r), today)));
  }
  return stats;
}

/**
 * The totals the list draws as it opens (a card per investment type, a group per type and the
 * total of every open holding), each an XIRR over all of its rows' flows: worked out a set of
 * rows at a time, so the list's first render finds them kept instead of holding the window for
 * all of them at once.
 */
export function* openingStatsSteps(positions: ReadonlyArray<Position>, today: string): Steps<true> {
  const open = positions.filter((p) => !p.closed);
  for (const t of INVESTMENT_TYPES) {
    const rows = open.filter((p) => investmentType(p) === t.key);
    if (!rows.length) continue;
    positionStats(rows, today);
    yield;
  }
  positionStats(open, today);
  return true;
}

// Every render and every revisit asks for the same groups' totals again, each an XIRR
// over all of the group's flows. The rows stay the same objects while their model is
// cached, so the totals are kept per set of rows (and go with the model).
const MAX_KEPT_SETS = 64;
const rowIds = new WeakMap<object, number>();
let lastRowId = 0;
const statsByFirstRow = new WeakMap<object, Map<string, PositionStats>>();

function rowId(row: object): number {
  let id = rowIds.get(row);
  if (id === undefined) rowIds.set(row, (id = ++lastRowId));
  return id;
}

function sumStats(rows: ReadonlyArray<Summed>, today: string): PositionStats {
  const s: PositionStats = { count: rows.length, invested: 0, value: 0, gain: 0, day: 0, dividends: 0, xirr: null };
  // One flow a day: holdings bought on the same days (SIPs, a family's common dates) give the
  // XIRR the same rate with a fraction of the terms.
  const byDate = new Map<string, number>();
  const add = (date: string, amount: number) => byDate.set(date, (byDate.get(date) ?? 0) + amount);
  let openValue = 0;
  for (const r of rows) {
    s.invested += r.invested;
    s.value += r.value;
    s.gain += r.closed ? r.realized : r.value - r.invested;
    s.day += r.dayChange;
    if (!r.closed) {
      s.dividends += r.dividends;
      openValue += r.value;
    }
    for (const f of r.flows) add(f.date, f.amount);
  }
  if (openValue > 0) add(today, openValue);
  const flows: CashFlow[] = Array.from(byDate, ([date, amount]) => ({ date, amount }));
  s.xirr = flows.length >= 2 ? xirr(flows) : null;
  return s;
}

/** An AMFI category without its "… Scheme - " head and trailing "Fund(s)": "Equity Scheme - Flexi Cap Fund" → "Flexi Cap". */
export function categoryShort(category: string | null | undefined): string | null {
  if (!category) return null;
  const t = category
    .replace(/^.*?Scheme\s*-\s*/, "")
    .replace(/ Funds?$/, "")
    .trim();
  return t || null;
}

const SUFFIX_EXCHANGES: Readonly<Record<string, string>> = { NS: "NSE", BO: "BSE" };

type Described = { instrument: Pick<Position["instrument"], "kind" | "name" | "symbol" | "currency" | "category"> & { exchange?: unknown; mf_category?: string | null } };

/** The second line of a row: "Mutual fund · Flexi Cap", "ETF · NSE", "Share · US", "Crypto". */
export function positionKindText(p: Described): string {
  const i = p.instrument;
  if (i.kind === "mf") {
    const cat = categoryShort(i.mf_category || i.category);
    return cat ? `Mutual fund · ${cat}` : "Mutual fund";
  }
  const what =
    i.kind === "etf" || /\b(ETF|BeES)\b/i.test(i.name) ? "ETF" : i.kind === "crypto" ? "Crypto" : "Share";
  let exchange = typeof i.exchange === "string" && i.exchange ? i.exchange : "";
  if (!exchange && i.symbol && i.symbol.includes(".")) {
    const suffix = i.symbol.slice(i.symbol.indexOf(".") + 1);
    exchange = SUFFIX_EXCHANGES[suffix] ?? suffix;
  }
  if (!exchange && i.currency === "USD") exchange = "US";
  return exchange ? `${what} · ${exchange}` : what;
}

/** The code under a row's name: a fund's folio (else ISIN), a share's symbol before its first ".", else its ISIN. */
export function positionCode(p: Pick<Position, "folio"> & { instrument: Pick<Position["instrument"], "kind" | "symbol" | "isin"> }): string | null {
  const i = p.instrument;
  if (i.kind === "mf") return p.folio ? `Folio ${p.folio}` : i.isin;
  if (i.symbol) return i.symbol.split(".")[0];
  return i.isin;
}

// ------------------------------------------------------ filter and sort

export type SortKey = "name" | "holder" | "invested" | "value" | "gain" | "xirr" | "day";
export type Sort = SortState<SortKey>;

/** Rows whose name, symbol, ISIN or folio contain the search text, case aside. */
export function matchesSearch(p: Position, text: string): boolean {
  const q = text.trim().toLowerCase();
  if (!q) return true;
  const i = p.instrument;
  return [i.name, i.symbol, i.isin, p.folio].filter(Boolean).join(" ").toLowerCase().includes(q);
}

export function sortValue(p: Position, key: SortKey, memberName: (id: number) => string): number | string {
  switch (key) {
    case "name":
      return p.instrument.name.toLowerCase();
    case "holder":
      return memberName(p.memberId);
    case "gain":
      return p.closed ? p.realized : p.value - p.invested;
    case "xirr":
      return p.xirr ?? -99;
    case "day":
      return p.dayChange;
    default:
      return p[key];
  }
}

export function sortPositions(rows: ReadonlyArray<Position>, sort: Sort, memberName: (id: number) => string): Position[] {
  return [...rows].sort((a, b) => {
    const x = sortValue(a, sort.key, memberName);
    const y = sortValue(b, sort.key, memberName);
    return (x > y ? 1 : x < y ? -1 : 0) * (sort.dir === "asc" ? 1 : -1);
  });
}

/** Clicking the current column flips it; a new column starts ascending for names, descending for figures. */
export const clickSort = (current: Sort, key: SortKey): Sort => nextSort(current, key, key === "name" || key === "holder" ? "asc" : "desc");
