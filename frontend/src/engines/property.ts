/**
 * A property's ledger: what it cost over time (`property_entries`) and what
 * it was worth (`property_values`), for the whole property; the owner's
 * share is applied in the arithmetic. Recurring upkeep becomes dated
 * amounts with amount changes and per-month corrections (0 skips a month).
 * A property's value on any date follows the ratio of value to money put
 * in: fixed by each valuation, running straight between them and staying
 * after the last, so later construction stages raise the value by their
 * cost times that ratio.
 */
import { readJsonObject } from "./json";
import { addMonths, daysBetween } from "./dates";
import { numOf, scheduleDates } from "./deposits";
import type { Income } from "./income";
import { loanPlan, outstandingOn, type LoanData } from "./loans/schedule";

type Data = Record<string, unknown>;

export const propertyEntryKinds = [
  { value: "purchase", label: "Purchase price", group: "capital" },
  { value: "stamp_registration", label: "Stamp duty & registration", group: "capital" },
  { value: "brokerage_legal", label: "Brokerage & legal", group: "capital" },
  { value: "construction", label: "Construction", group: "capital", hint: "Each stage: foundation, structure, finishing…" },
  { value: "improvement", label: "Renovation / improvement", group: "capital", hint: "Adds to the cost for capital gains" },
  { value: "maintenance", label: "Maintenance / society", group: "running" },
  { value: "property_tax", label: "Property tax", group: "running" },
  { value: "repair", label: "Repairs", group: "running" },
  { value: "other_cost", label: "Other cost", group: "running" },
  { value: "sale", label: "Sale price", group: "exit" },
  { value: "sale_cost", label: "Selling costs", group: "exit", hint: "Brokerage, legal" },
] as const;

export type EntryKind = (typeof propertyEntryKinds)[number]["value"];

export const propertyUses = [
  { value: "let_out", label: "Let out" },
  { value: "self_occupied", label: "Self-occupied" },
  { value: "vacant", label: "Vacant / held for investment" },
  { value: "under_construction", label: "Under construction" },
] as const;

export const valuationSources = ["Own estimate", "Broker quote", "Circle rate", "Nearby sale", "Bank valuation", "Registered valuer"] as const;

const groupOf = (kind: string) => propertyEntryKinds.find((k) => k.value === kind)?.group;
export const isCapitalKind = (kind: string) => groupOf(kind) === "capital";
export const isRunningKind = (kind: string) => groupOf(kind) === "running";

export const FAR_FUTURE = "9999-12-31";

// ---------------------------------------------------------------- entries

export interface EntryChange {
  from: string;
  amount: number;
}

export interface EntryData {
  changes: EntryChange[];
  overrides: Record<string, number>;
}

/** An entry as stored: `data` is JSON text holding `changes` and `overrides`. */
export interface PropertyEntryRow {
  id: number;
  asset_id: number;
  date: string | null;
  kind: string;
  amount: unknown;
  frequency: string | null;
  end_date: string | null;
  note: string | null;
  created_at?: string;
  data: unknown;
}

export interface PropertyEntry extends Omit<PropertyEntryRow, "amount" | "data"> {
  amount: number;
  data: EntryData;
}

export interface PropertyValueRow {
  asset_id: number;
  date: string;
  value: number;
  source: string | null;
}

/** An entry's `data` read leniently: only a list of changes and an object of overrides survive. */
export function parseEntryData(value: unknown): EntryData {
  const obj = readJsonObject(value);
  const changes = Array.isArray(obj.changes)
    ? obj.changes.filter((c): c is Data => !!c && typeof c === "object").map((c) => ({ from: typeof c.from === "string" ? c.from : "", amount: numOf(c.amount) }))
    : [];
  const overrides: Record<string, number> = {};
  if (obj.overrides && typeof obj.overrides === "object" && !Array.isArray(obj.overrides)) {
    for (const [month, amount] of Object.entries(obj.overrides as Data)) overrides[month] = numOf(amount);
  }
  return { changes, overrides };
}

export function parseEntry(row: PropertyEntryRow): PropertyEntry {
  return { ...row, amount: numOf(row.amount), data: parseEntryData(row.data) };
}

const isRecurring = (e: Pick<PropertyEntry, "frequency">) => !!e.frequency && e.frequency !== "once";

/** The amount each time in force on a date: the latest change from on or before it (the later of equal dates). */
export function entryAmountOn(entry: PropertyEntry, date: string): number {
  let amount = entry.amount;
  let from = "";
  for (const c of entry.data.changes) {
    if (c.from && c.from <= date && c.from >= from) {
      amount = c.amount;
      from = c.from;
    }
  }
  return amount;
}

export interface LedgerLine {
  date: string;
  kind: string;
  amount: number;
  note: string | null;
  entryId: number;
  auto?: boolean;
  corrected?: boolean;
}

const byDate = <T extends { date: string }>(a: T, b: T) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0);
const hasOverride = (e: PropertyEntry, month: string) => Object.prototype.hasOwnProperty.call(e.data.overrides, month);

function dueDates(entry: PropertyEntry, until: string): string[] {
  const end = entry.end_date && entry.end_date < until ? entry.end_date : until;
  return scheduleDates(entry.date ?? "", entry.frequency ?? "", end);
}

/** Every dated amount the entries yield up to a date, in date order. */
export function expandEntries(entries: ReadonlyArray<PropertyEntry>, until: string): LedgerLine[] {
  const lines: LedgerLine[] = [];
  for (const e of entries) {
    if (!e.date || !(e.amount > 0)) continue;
    if (!isRecurring(e)) {
      if (e.date <= until) lines.push({ date: e.date, kind: e.kind, amount: e.amount, note: e.note, entryId: e.id });
      continue;
    }
    for (const d of dueDates(e, until)) {
      const month = d.slice(0, 7);
      const corrected = hasOverride(e, month);
      const amount = corrected ? e.data.overrides[month] : entryAmountOn(e, d);
      if (amount > 0) lines.push({ date: d, kind: e.kind, amount, note: e.note, entryId: e.id, auto: true, corrected });
    }
  }
  return lines.sort(byDate);
}

/** Due dates of a recurring entry whose month is corrected to nothing. */
export function skippedMonths(entry: PropertyEntry, until: string): string[] {
  if (!entry.date || !isRecurring(entry)) return [];
  return dueDates(entry, until).filter((d) => hasOverride(entry, d.slice(0, 7)) && entry.data.overrides[d.slice(0, 7)] <= 0);
}

export interface Sale {
  date: string;
  price: number;
  costs: number;
}

export function saleOf(lines: ReadonlyArray<LedgerLine>): Sale | null {
  const sales = lines.filter((l) => l.kind === "sale");
  if (!sales.length) return null;
  return {
    date: sales.reduce((d, l) => (l.date > d ? l.date : d), sales[0].date),
    price: sales.reduce((s, l) => s + l.amount, 0),
    costs: lines.filter((l) => l.kind === "sale_cost").reduce((s, l) => s + l.amount, 0),
  };
}

/** Capital put in on or before a date. */
export function capitalCost(lines: ReadonlyArray<LedgerLine>, date: string): number {
  return lines.filter((l) => isCapitalKind(l.kind) && l.date <= date).reduce((s, l) => s + l.amount, 0);
}

export function firstCapitalDate(lines: ReadonlyArray<LedgerLine>): string | null {
  let first: string | null = null;
  for (const l of lines) if (isCapitalKind(l.kind) && (first === null || l.date < first)) first = l.date;
  return first;
}

// ------------------------------------------------------------------ model

export interface LinkedLoan {
  id: number;
  name: string;
  data: LoanData;
}

export interface PropertyParts {
  entries: PropertyEntry[];
  values: PropertyValueRow[];
  loans: LinkedLoan[];
  rents: Income[];
}

export interface PropertyModel {
  share: number;
  entries: PropertyEntry[];
  values: PropertyValueRow[];
  loans: LoanData[];
  rents: Income[];
  kind: string;
  use: string;
  completedOn: string | null;
  fmv2001: number | null;
}

/** Ownership as a fraction: 100 % when absent, empty or unreadable. */
export function ownershipShare(data: Data): number {
  const v = data.ownership_pct;
  const n = typeof v === "number" ? v : typeof v === "string" && v.trim() !== "" ? Number(v.replace(/,/g, "")) : NaN;
  return (Number.isFinite(n) ? n : 100) / 100;
}

export function propertyModel(assetData: Data, parts?: Partial<PropertyParts> | null): PropertyModel {
  const fmv = assetData.fmv_2001;
  return {
    share: ownershipShare(assetData),
    entries: parts?.entries ?? [],
    values: parts?.values ?? [],
    loans: (parts?.loans ?? []).map((l) => l.data),
    rents: parts?.rents ?? [],
    kind: typeof assetData.kind === "string" ? assetData.kind : "",
    use: typeof assetData.use === "string" && assetData.use ? assetData.use : "self_occupied",
    completedOn: typeof assetData.completed_on === "string" && assetData.completed_on ? assetData.completed_on : null,
    fmv2001: fmv === undefined || fmv === null || fmv === "" ? null : numOf(fmv),
  };
}

/** Capital and exit lines of a property for all time. */
export function capitalLines(entries: ReadonlyArray<PropertyEntry>): LedgerLine[] {
  return expandEntries(
    entries.filter((e) => isCapitalKind(e.kind) || e.kind === "sale" || e.kind === "sale_cost"),
    FAR_FUTURE,
  );
}

/** The owner's share of the property's value on a date. */
export function propertyValueOn(model: PropertyModel, date: string): number {
  let kept = valuers.get(model);
  if (!kept || kept.entries !== model.entries || kept.values !== model.values || kept.share !== model.share) {
    kept = { entries: model.entries, values: model.values, share: model.share, valueOn: propertyValuer(model) };
    valuers.set(model, kept);
  }
  return kept.valueOn(date);
}

// A growth track asks a property's value on hundreds of dates: what does not depend on the date is
// worked out once per model (and again should its entries, values or share be replaced).
const valuers = new WeakMap<
  PropertyModel,
  { entries: PropertyEntry[]; values: PropertyValueRow[]; share: number; valueOn: (date: string) => number }
>();

function propertyValuer(model: PropertyModel): (date: string) => number {
  const lines = capitalLines(model.entries);
  const sale = saleOf(lines);
  const valuations = model.values.filter((v) => v.value > 0).sort(byDate);
  const first = firstCapitalDate(lines);
  const share = model.share;
  if (first === null) {
    return (date) => {
      if (sale && date >= sale.date) return 0;
      if (!valuations.length) return 0;
      const before = valuations.filter((v) => v.date <= date);
      return (before.length ? before[before.length - 1] : valuations[0]).value * share;
    };
  }
  // The capital lines are in date order: the cost to a date is a sum of the first of them, added up
  // in that order once.
  const capital = lines.filter((l) => isCapitalKind(l.kind));
  const costTo = new Float64Array(capital.length + 1);
  for (let i = 0; i < capital.length; i++) costTo[i + 1] = costTo[i] + capital[i].amount;
  const costOn = (date: string) => {
    let lo = 0;
    let hi = capital.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (capital[mid].date <= date) lo = mid + 1;
      else hi = mid;
    }
    return costTo[lo];
  };
  const points: { date: string; factor: number }[] = [{ date: first, factor: 1 }];
  for (const v of valuations) {
    if (v.date < first) continue;
    const cost = costOn(v.date);
    if (cost > 0) points.push({ date: v.date, factor: v.value / cost });
  }
  return (date) => {
    if (sale && date >= sale.date) return 0;
    if (date < first) return 0;
    return costOn(date) * factorOn(points, date) * share;
  };
}

function factorOn(points: ReadonlyArray<{ date: string; factor: number }>, date: string): number {
  const last = points[points.length - 1];
  if (date >= last.date) return last.factor;
  const i = points.findIndex((p) => p.date >= date);
  const q = points[i];
  // On a point's own date the last point of that date holds.
  if (q.date === date) return points.filter((p) => p.date === date).pop()!.factor;
  const p = points[i - 1];
  const span = daysBetween(p.date, q.date);
  return span > 0 ? p.factor + ((q.factor - p.factor) * daysBetween(p.date, date)) / span : q.factor;
}

// ---------------------------------------------------------- linked loans

/** The loan's first payout; a month before its first EMI without a plan; never without either. */
export function loanStart(loan: LoanData): string {
  const plan = loanPlan(loan);
  if (plan) return plan.payouts[0].date;
  const start = typeof loan.start === "string" ? loan.start : "";
  return start ? addMonths(start, -1) : FAR_FUTURE;
}

export function linkedLoanOutstanding(loan: LoanData, date: string, today: string): number {
  if (!loan.start || !loan.principal) return 0;
  if (date < loanStart(loan)) return 0;
  return outstandingOn(loan, date, today);
}

// ---------------------------------------------------- the asset's own data

/**
 * The asset's `data` re-derived from its ledger, so lists and net worth keep
 * reading `purchase_price`, `current_value` and `closed` from the asset.
 */
export function derivePropertyData(
  assetData: Data,
  entries: ReadonlyArray<PropertyEntry>,
  values: ReadonlyArray<PropertyValueRow>,
  today: string,
): { data: Data; isClosed: 0 | 1 } {
  const lines = capitalLines(entries);
  const capital = lines.filter((l) => isCapitalKind(l.kind) && l.date <= today);
  const sorted = [...values].sort(byDate);
  const valuation = sorted.length ? sorted[sorted.length - 1] : null;
  const sale = saleOf(lines);
  const data: Data = { ...assetData, ledger: 1 };
  const price = capital.reduce((s, l) => s + l.amount, 0);
  if (capital.length) {
    data.purchase_price = price;
    data.purchase_date = capital[0].date;
  }
  const lastCapital = capital.length ? capital[capital.length - 1].date : null;
  if (valuation && (lastCapital === null || valuation.date >= lastCapital)) {
    data.current_value = valuation.value;
    data.valued_on = valuation.date;
  } else if (capital.length) {
    const cost = valuation ? capitalCost(capital, valuation.date) : 0;
    data.current_value = valuation && cost > 0 ? (price * valuation.value) / cost : price;
    data.valued_on = valuation ? valuation.date : lastCapital;
  }
  if (sale) data.closed = { date: sale.date, amount: sale.price - sale.costs };
  else delete data.closed;
  return { data, isClosed: sale && sale.date <= today ? 1 : 0 };
}

/** A recurring entry's data with one month corrected (null removes the correction). */
export function withOverride(data: EntryData, month: string, amount: number | null): EntryData {
  const overrides = { ...data.overrides };
  if (amount === null) delete overrides[month];
  else overrides[month] = amount;
  return { ...data, overrides };
}

/** A recurring entry's data with a new amount from a date (replacing one of the same date). */
export function withChange(data: EntryData, from: string, amount: number): EntryData {
  const changes = [...data.changes.filter((c) => c.from !== from), { from, amount }].sort((a, b) => (a.from < b.from ? -1 : a.from > b.from ? 1 : 0));
  return { ...data, changes };
}
