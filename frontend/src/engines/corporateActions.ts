/**
 * Corporate actions on listed holdings: dividends paid on the units held at
 * each ex-date, yields on cost, exchange code changes, and the built-in
 * list of demergers with the entitlement each gives.
 */
import { parseJsonOr } from "./json";
import { addDays, daysBetween, fyOf } from "./dates";
import { fifoLots, type LotInput } from "./gains";

/** What these rules read of a `transactions` row. */
export interface LedgerTxn {
  id: number;
  date: string;
  type: string;
  units: number | null;
  price: number | null;
  amount_minor: number;
  folio?: string | null;
  note?: string | null;
  source?: string | null;
  source_ref?: string | null;
  acquired?: string | null;
  member_id?: number;
}

export interface DatedValue {
  date: string;
  nav: number;
}

const TINY_UNITS = 1e-6;
const paise = (rupees: number) => Math.round(rupees * 100);
const byDate = <T extends { date: string }>(a: T, b: T) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0);

/** Units as a note shows them: at most 6 decimals, no trailing zeros. */
export const unitsText = (n: number) => String(Number(n.toFixed(6)));

export { parseJsonOr };

/** A set of texts stored as a JSON array; unreadable text is an empty set. */
export function readTextSet(text: unknown): Set<string> {
  const list = parseJsonOr<unknown[]>(text, [], Array.isArray);
  return new Set(list.filter((x): x is string => typeof x === "string"));
}

// --------------------------------------------------------------- dividends

export function isDividendPayout(t: Pick<LedgerTxn, "type" | "units" | "amount_minor">): boolean {
  return t.type === "dividend" && t.units === 0 && t.amount_minor < 0;
}

/** Rupees received as dividends (positive). */
export function totalDividends(txns: ReadonlyArray<LedgerTxn>): number {
  return txns.filter(isDividendPayout).reduce((s, t) => s - t.amount_minor / 100, 0);
}

export function dividendsByYear(txns: ReadonlyArray<LedgerTxn>): Array<{ fy: number; amount: number; count: number }> {
  const years = new Map<number, { fy: number; amount: number; count: number }>();
  for (const t of txns.filter(isDividendPayout)) {
    const fy = fyOf(t.date);
    const y = years.get(fy) ?? { fy, amount: 0, count: 0 };
    y.amount -= t.amount_minor / 100;
    y.count += 1;
    years.set(fy, y);
  }
  return [...years.values()].sort((a, b) => b.fy - a.fy);
}

export function unitsHeldBefore(txns: ReadonlyArray<Pick<LedgerTxn, "date" | "units">>, date: string): number {
  const units = txns.reduce((s, t) => (t.date < date ? s + (Number(t.units) || 0) : s), 0);
  return Math.abs(units) < TINY_UNITS ? 0 : units;
}

const SPLIT_WINDOW_DAYS = 45;

/** Splits the ledger has absorbed: a bonus or split with units recorded within 45 days of them. */
export function recordedSplits(txns: ReadonlyArray<LedgerTxn>, splits: ReadonlyArray<DatedValue>): DatedValue[] {
  const marks = txns.filter((t) => (t.type === "bonus" || t.type === "split") && Number(t.units) > 0);
  return splits.filter((s) => marks.some((t) => Math.abs(daysBetween(s.date, t.date)) <= SPLIT_WINDOW_DAYS));
}

/** The per-share amount of a split-adjusted dividend, undone for the splits recorded after it. */
function perShareOf(point: DatedValue, splits: ReadonlyArray<DatedValue>): number {
  return splits.filter((s) => s.date > point.date).reduce((v, s) => v * s.nav, point.nav);
}

export interface DividendAdd {
  exDate: string;
  perShare: number;
  units: number;
  gross: number;
}

export interface DividendUpdate {
  id: number;
  amountMinor: number;
  price: number;
  note: string;
}

export interface DividendPlan {
  add: DividendAdd[];
  update: DividendUpdate[];
  remove: number[];
}

const EDITED = /^Edited for (-?[\d.]+) units$/;
const PAY_BEFORE_DAYS = 7;
const PAY_AFTER_DAYS = 45;

export const isSyncedDividend = (t: LedgerTxn) => t.type === "dividend" && t.source === "yahoo-dividend";

/**
 * What the ledger's dividend rows of one holding should become: payouts
 * the service knows that nothing recorded pairs with, synced rows to
 * correct for the units now held before their date, and synced rows whose
 * units are gone.
 */
export function dividendPlan(
  txns: ReadonlyArray<LedgerTxn>,
  dividends: ReadonlyArray<DatedValue>,
  splits: ReadonlyArray<DatedValue>,
  today: string,
): DividendPlan {
  const applied = recordedSplits(txns, splits);
  const points = dividends.filter((p) => p.nav > 0);
  const perShareOn = new Map<string, number>();
  for (const p of points) if (!perShareOn.has(p.date)) perShareOn.set(p.date, perShareOf(p, applied));

  const update: DividendUpdate[] = [];
  const remove: number[] = [];
  for (const t of txns) {
    if (!isSyncedDividend(t)) continue;
    const perShare = perShareOn.get(t.date);
    if (perShare === undefined) continue;
    const held = unitsHeldBefore(txns, t.date);
    if (held <= 0) {
      remove.push(t.id);
      continue;
    }
    let amountMinor = t.amount_minor;
    let note = t.note ?? "";
    const edited = EDITED.exec(note);
    if (!note || note === "Before TDS") {
      amountMinor = -paise(held * perShare);
      note = "Before TDS";
    } else if (edited && Number(edited[1]) > 0 && Math.abs(Number(edited[1]) - held) > TINY_UNITS) {
      amountMinor = -paise((Math.abs(t.amount_minor) / 100) * (held / Number(edited[1])));
      note = `Edited for ${unitsText(held)} units`;
    } else if (!edited || !(Number(edited[1]) > 0)) {
      note = `Edited for ${unitsText(held)} units`;
    }
    const priceOff = t.price === null || t.price === undefined || Math.abs(t.price - perShare) > 1e-9;
    if (amountMinor !== t.amount_minor || note !== (t.note ?? "") || priceOff) update.push({ id: t.id, amountMinor, price: perShare, note });
  }

  const gone = new Set(remove);
  const kept = txns.filter((t) => !gone.has(t.id));
  const payouts = kept.filter(isDividendPayout).map((t) => t.date);
  const events = points
    .filter((p) => p.date <= today)
    .sort(byDate)
    .map((p) => ({ exDate: p.date, perShare: perShareOn.get(p.date) ?? p.nav, units: unitsHeldBefore(kept, p.date) }))
    .filter((e) => e.units > TINY_UNITS);
  const pairs: Array<{ gap: number; e: number; p: number }> = [];
  events.forEach((e, ei) =>
    payouts.forEach((d, pi) => {
      const gap = daysBetween(e.exDate, d);
      if (gap >= -PAY_BEFORE_DAYS && gap <= PAY_AFTER_DAYS) pairs.push({ gap: Math.abs(gap), e: ei, p: pi });
    }),
  );
  pairs.sort((a, b) => a.gap - b.gap);
  const pairedEvents = new Set<number>();
  const usedPayouts = new Set<number>();
  for (const pair of pairs) {
    if (pairedEvents.has(pair.e) || usedPayouts.has(pair.p)) continue;
    pairedEvents.add(pair.e);
    usedPayouts.add(pair.p);
  }
  const add = events
    .filter((_, i) => !pairedEvents.has(i))
    .map((e) => ({ ...e, gross: paise(e.units * e.perShare) / 100 }))
    .reverse();
  return { add, update, remove };
}

export const dividendRef = (instrumentId: number, memberId: number, exDate: string) => `div:${instrumentId}:${memberId}:${exDate}`;

// ------------------------------------------------------------------ yields

export const lotInputs = (txns: ReadonlyArray<LedgerTxn>): LotInput[] =>
  txns.map((t) => ({
    id: t.id,
    date: t.date,
    type: t.type,
    units: Number(t.units) || 0,
    amount: t.amount_minor / 100,
    folio: t.folio ?? null,
    price: t.price,
    acquired: t.acquired ?? null,
  }));

/** FIFO cost per open unit of the lots held before a date, or null with none. */
export function costPerUnitBefore(txns: ReadonlyArray<LedgerTxn>, date: string): number | null {
  const { open } = fifoLots(lotInputs(txns.filter((t) => t.date < date)));
  const units = open.reduce((s, l) => s + l.units, 0);
  const cost = open.reduce((s, l) => s + l.cost, 0);
  return units > TINY_UNITS && cost > 0 ? cost / units : null;
}

export function dividendYield(txns: ReadonlyArray<LedgerTxn>, dividend: LedgerTxn): number | null {
  const units = unitsHeldBefore(txns, dividend.date);
  const perUnit = costPerUnitBefore(txns, dividend.date);
  if (!(units > 0) || perUnit === null) return null;
  return -dividend.amount_minor / 100 / units / perUnit;
}

/** Sum of the yields of the payouts in the year up to a date. */
export function trailingYield(txns: ReadonlyArray<LedgerTxn>, date: string): number | null {
  const from = addDays(date, -365);
  const payouts = txns.filter((t) => isDividendPayout(t) && t.date > from && t.date <= date);
  if (!payouts.length) return null;
  let sum = 0;
  for (const p of payouts) {
    const y = dividendYield(txns, p);
    if (y === null) return null;
    sum += y;
  }
  return sum;
}

// ------------------------------------------------------------ symbol codes

export interface Listing {
  symbol: string;
  name: string;
  isin: string;
  listed?: string | null;
}

export interface CodeChange {
  name: string;
  old: string;
  new: string;
  date: string | null;
}

const EXCHANGE_SYMBOL = /^([A-Z0-9&_-]+)\.(NS|BO)$/i;

/** "TATAMOTORS" of "tatamotors.ns"; null for anything not on the two Indian exchanges. */
export function exchangeCode(symbol: string | null | undefined): string | null {
  const m = EXCHANGE_SYMBOL.exec((symbol ?? "").trim());
  return m ? m[1].toUpperCase() : null;
}

function followChain(code: string, changes: ReadonlyArray<CodeChange>): { code: string; date: string | null; last: CodeChange | null } {
  const byOld = new Map<string, CodeChange[]>();
  for (const c of changes) {
    const k = String(c.old ?? "").toUpperCase();
    byOld.set(k, [...(byOld.get(k) ?? []), c]);
  }
  let current = code.toUpperCase();
  let date: string | null = null;
  let last: CodeChange | null = null;
  const seen = new Set([current]);
  for (;;) {
    const next = (byOld.get(current) ?? [])
      .filter((c) => !c.date || !date || c.date >= date)
      .sort((a, b) => (!a.date ? -1 : !b.date ? 1 : a.date < b.date ? -1 : a.date > b.date ? 1 : 0))[0];
    if (!next) break;
    const to = String(next.new ?? "").toUpperCase();
    if (!to || seen.has(to)) break;
    seen.add(to);
    current = to;
    last = next;
    if (next.date) date = next.date;
  }
  return { code: current, date, last };
}

/** The code a code became through the exchange's changes, and the date of the last change followed. */
export function followCodeChanges(code: string, changes: ReadonlyArray<CodeChange>): { code: string; date: string | null } {
  const { code: to, date } = followChain(code, changes);
  return { code: to, date };
}

export interface SymbolSwitch {
  symbol: string;
  name: string;
  from: string;
  date: string | null;
  via: "isin" | "change";
}

/** The exchange code an instrument should move to, by its ISIN first, else by the code changes. */
export function symbolSwitchFor(
  instrument: { symbol: string | null; name: string; isin: string | null },
  listings: ReadonlyArray<Listing>,
  changes: ReadonlyArray<CodeChange>,
): SymbolSwitch | null {
  const code = exchangeCode(instrument.symbol);
  if (!code || !instrument.symbol) return null;
  const from = instrument.symbol;
  const isin = (instrument.isin ?? "").trim().toUpperCase();
  const byIsin = isin ? listings.find((l) => String(l.isin ?? "").toUpperCase() === isin) : undefined;
  if (byIsin) {
    const t = String(byIsin.symbol).toUpperCase();
    if (t === code && from.trim().toUpperCase().endsWith(".NS")) return null;
    const chain = followChain(code, changes);
    return { symbol: `${t}.NS`, name: byIsin.name, from, date: chain.code === t ? chain.date : null, via: "isin" };
  }
  const chain = followChain(code, changes);
  if (chain.code === code) return null;
  const listing = listings.find((l) => String(l.symbol).toUpperCase() === chain.code);
  if (listings.length && !listing) return null;
  return { symbol: `${chain.code}.NS`, name: listing?.name || chain.last?.name || chain.code, from, date: chain.date, via: "change" };
}

/** A company name as the ledger keeps it: "Limited" shortened, spaces collapsed. */
export function tidyName(name: string): string {
  return name.replace(/\bLimited\b/gi, "Ltd").replace(/\s+/g, " ").trim();
}

export interface SymbolHistoryEntry {
  symbol: string;
  name: string;
  until: string;
  via: "isin" | "change" | "manual";
  switched_at: string;
}

const isObject = (v: unknown) => !!v && typeof v === "object" && !Array.isArray(v);

/** An instrument's `data` object; unreadable text is {}. */
export function instrumentData(text: unknown): Record<string, unknown> {
  return parseJsonOr<Record<string, unknown>>(text, {}, isObject);
}

/** The codes an instrument had before, oldest first; unreadable entries are left out. */
export function symbolHistory(data: Record<string, unknown>): SymbolHistoryEntry[] {
  const list = Array.isArray(data.symbol_history) ? data.symbol_history : [];
  return list.filter((e): e is SymbolHistoryEntry => isObject(e) && typeof (e as SymbolHistoryEntry).symbol === "string");
}

export function lastSymbolSwitch(instrument: { data?: unknown }): SymbolHistoryEntry | null {
  const h = symbolHistory(instrumentData(instrument.data));
  return h.length ? h[h.length - 1] : null;
}

export const keepsSymbol = (instrument: { data?: unknown }) => instrumentData(instrument.data).keep_symbol === true;

// --------------------------------------------------------------- demergers

export interface Demerger {
  id: string;
  parent: { isin: string; name: string };
  record_date: string;
  child: { isin: string; symbol: string; name: string; listed: string };
  ratio: number;
  cost_to_child: number;
  source: string;
  note: string;
}

export const DEMERGERS: ReadonlyArray<Demerger> = [
  {
    id: "tata-motors-2025",
    parent: { isin: "INE155A01022", name: "Tata Motors Ltd" },
    record_date: "2025-10-14",
    child: { isin: "INE1TAE01010", symbol: "TMCV.NS", name: "Tata Motors Ltd", listed: "2025-11-12" },
    ratio: 1,
    cost_to_child: 0.3115,
    source: "https://www.nseindia.com/companies-listing/corporate-filings-announcements",
    note:
      "Effective 1 Oct 2025, record date 14 Oct 2025. The listed company became Tata Motors Passenger Vehicles Ltd (TMPV); " +
      "the commercial-vehicle business listed as Tata Motors Ltd (TMCV) on 12 Nov 2025. Cost split 68.85% TMPV / 31.15% TMCV, " +
      "per the company's filing to BSE and NSE of 12 Nov 2025.",
  },
];

export function demergersFor(isin: string | null | undefined, list: ReadonlyArray<Demerger> = DEMERGERS): Demerger[] {
  if (!isin) return [];
  return list.filter((d) => d.parent.isin === isin).sort((a, b) => (a.record_date < b.record_date ? -1 : 1));
}

export const demergerKey = (d: Demerger, instrumentId: number, memberId: number) => `${d.id}|${instrumentId}|${memberId}`;

export interface EntitledLot {
  units: number;
  cost: number;
  acquired: string;
  folio: string | null;
}

export interface Entitlement {
  held: number;
  units: number;
  costMoved: number;
  costKept: number;
  lots: EntitledLot[];
}

/** The new company's shares and the cost they take, from the lots held before the record date. */
export function demergerEntitlement(inputs: ReadonlyArray<LotInput>, d: Demerger): Entitlement | null {
  if (inputs.some((t) => t.type === "demerger_out" && t.date === d.record_date)) return null;
  const { open } = fifoLots(inputs.filter((t) => t.date < d.record_date));
  const held = open.reduce((s, l) => s + l.units, 0);
  if (held <= 1e-9) return null;
  const lots = open.map((l) => ({ units: l.units * d.ratio, cost: l.cost * d.cost_to_child, acquired: l.date, folio: l.folio || null }));
  const costMoved = lots.reduce((s, l) => s + l.cost, 0);
  const total = open.reduce((s, l) => s + l.cost, 0);
  return { held, units: lots.reduce((s, l) => s + l.units, 0), costMoved, costKept: total - costMoved, lots };
}

export interface DemergerRow {
  side: "parent" | "child";
  date: string;
  type: "demerger_out" | "demerger_in";
  units: number;
  price: number;
  /** Rupees, in the ledger's sign. */
  amount: number;
  acquired: string | null;
  folio: string | null;
  note: string;
}

export function demergerRows(e: Entitlement, d: Demerger): DemergerRow[] {
  const pct = Number((d.cost_to_child * 100).toFixed(2));
  const note = `Demerger: ${d.parent.name} → ${d.child.name}, ${d.ratio}:1 on ${d.record_date}; ${pct}% of cost moved`;
  return [
    { side: "parent", date: d.record_date, type: "demerger_out", units: 0, price: d.cost_to_child, amount: -e.costMoved, acquired: null, folio: null, note },
    ...e.lots.map((l) => ({
      side: "child" as const,
      date: d.record_date,
      type: "demerger_in" as const,
      units: l.units,
      price: l.units > 0 ? l.cost / l.units : 0,
      amount: l.cost,
      acquired: l.acquired,
      folio: l.folio,
      note,
    })),
  ];
}

