/**
 * The paths not taken: the exact money a holding received and paid out,
 * replayed on the same dates into a fixed rate or a market series, and the
 * same figures for what really happened, so the two compare like for like.
 */
import { addDays, addMonths, daysBetween, yearsBetween } from "./dates";
import { valueOnOrBefore, type Track } from "./growth";
import { pct } from "./money";
import { xirr, type CashFlow } from "./xirr";

/** Rupees on a date, positive for money put in, negative for money taken out. */
export interface MoneyEntry {
  date: string;
  amount: number;
}

export interface PricePoint {
  date: string;
  value: number;
}

export type Compounding = "monthly" | "quarterly" | "yearly";

export type BenchmarkChoice =
  | { kind: "rate"; label: string; rate: number; compounding: Compounding; editable?: boolean }
  | { kind: "mf"; label: string; code: string }
  | { kind: "symbol"; label: string; symbol: string };

/** What a path is replayed into: a rate, or a market series (empty when none could be had). */
export type PathSource = { rate: number; compounding: string } | { series: ReadonlyArray<PricePoint> };

export interface PathResult {
  points: PricePoint[];
  value: number;
  invested: number;
  withdrawn: number;
  gain: number;
  xirr: number | null;
  shortfall: number;
  lateStart: string | null;
}

export type Grid = (first: string, asOf: string) => string[];

const PERIODS: Readonly<Record<string, number>> = { monthly: 12, quarterly: 4, yearly: 1 };
export const periodsAYear = (compounding: string) => PERIODS[compounding] ?? 1;

// ------------------------------------------------------------------ grids

const MAX_MONTHS = 600;
const MAX_WEEKS = 2000;

const monthEndOf = (date: string) => addDays(addMonths(`${date.slice(0, 7)}-01`, 1), -1);

/** Month-ends from the first date's month on, while before the as-of date, then the as-of date. */
export function monthEndGrid(first: string, asOf: string): string[] {
  const out: string[] = [];
  for (let d = monthEndOf(first); d < asOf && out.length < MAX_MONTHS; d = monthEndOf(addMonths(`${d.slice(0, 7)}-01`, 1))) out.push(d);
  out.push(asOf);
  return out;
}

/** Every seventh day from the first date, while before the as-of date, then the as-of date. */
export function weeklyGrid(first: string, asOf: string): string[] {
  const out: string[] = [];
  for (let d = first; d < asOf && out.length < MAX_WEEKS; d = addDays(d, 7)) out.push(d);
  out.push(asOf);
  return out;
}

/** Weekly samples for up to 15 years of history; month-ends beyond. */
export function gridFor(first: string, today: string): { grid: Grid; weekly: boolean } {
  const weekly = yearsBetween(first, today) <= 15;
  return { grid: weekly ? weeklyGrid : monthEndGrid, weekly };
}

// ------------------------------------------------------------------ paths

const byDate = <T extends { date: string }>(a: T, b: T) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0);

function entriesUpTo(money: ReadonlyArray<MoneyEntry>, asOf: string): MoneyEntry[] {
  return money.filter((m) => m.date <= asOf).sort(byDate);
}

export function simulatePath(money: ReadonlyArray<MoneyEntry>, source: PathSource, asOf: string, grid: Grid = monthEndGrid): PathResult {
  const entries = entriesUpTo(money, asOf);
  const first = entries.length ? entries[0].date : asOf;
  const samples = grid(first, asOf);
  let invested = 0;
  let withdrawn = 0;
  let shortfall = 0;
  let lateStart: string | null = null;
  const flows: CashFlow[] = [];

  const series = "series" in source ? source.series : null;
  let units = 0;
  const priceOn = (date: string): number => {
    if (!series || !series.length) return 0;
    const v = valueOnOrBefore(series, date);
    if (v !== null) return v;
    lateStart ??= series[0].date;
    return series[0].value;
  };

  const rate = "rate" in source ? source.rate : 0;
  const n = "rate" in source ? periodsAYear(source.compounding) : 1;
  let balance = 0;
  let accruedTo = first;
  const accrue = (date: string) => {
    if (series || date <= accruedTo) return;
    balance *= (1 + rate / n) ** (n * (daysBetween(accruedTo, date) / 365));
    accruedTo = date;
  };
  const valueOn = (date: string) => (series ? units * priceOn(date) : balance);

  const points: PricePoint[] = [];
  let next = 0;
  for (const s of samples) {
    while (next < entries.length && entries[next].date <= s) {
      const e = entries[next++];
      accrue(e.date);
      if (e.amount >= 0) {
        invested += e.amount;
        flows.push({ date: e.date, amount: -e.amount });
        if (series) {
          const price = priceOn(e.date);
          if (price > 0) units += e.amount / price;
        } else {
          balance += e.amount;
        }
      } else {
        const asked = -e.amount;
        const price = series ? priceOn(e.date) : 0;
        const available = series ? units * price : balance;
        const taken = Math.min(asked, Math.max(0, available));
        shortfall += asked - taken;
        withdrawn += taken;
        if (taken > 0) flows.push({ date: e.date, amount: taken });
        if (series) {
          if (price > 0) units = Math.max(0, units - taken / price);
        } else {
          balance -= taken;
        }
      }
    }
    accrue(s);
    points.push({ date: s, value: valueOn(s) });
  }
  const value = points.length ? points[points.length - 1].value : 0;
  if (value > 0) flows.push({ date: asOf, amount: value });
  return { points, value, invested, withdrawn, gain: value + withdrawn - invested, xirr: xirr(flows), shortfall, lateStart };
}

/** What really happened, on the same grid as the paths. */
export function actualPath(money: ReadonlyArray<MoneyEntry>, valueAt: (date: string) => number, asOf: string, grid: Grid = monthEndGrid): PathResult {
  const entries = entriesUpTo(money, asOf);
  const first = entries.length ? entries[0].date : asOf;
  const invested = entries.reduce((s, e) => s + Math.max(0, e.amount), 0);
  const withdrawn = entries.reduce((s, e) => s + Math.max(0, -e.amount), 0);
  const points = grid(first, asOf).map((date) => ({ date, value: valueAt(date) }));
  const value = valueAt(asOf);
  const flows: CashFlow[] = entries.map((e) => ({ date: e.date, amount: -e.amount }));
  if (value > 0) flows.push({ date: asOf, amount: value });
  return { points, value, invested, withdrawn, gain: value + withdrawn - invested, xirr: xirr(flows), shortfall: 0, lateStart: null };
}

/** A track's value on a date as money put in then, and its money after that date. */
export function moneyFrom(track: Pick<Track, "value" | "money">, date: string): MoneyEntry[] {
  const start = track.value(date);
  const out: MoneyEntry[] = start > 0 ? [{ date, amount: start }] : [];
  for (const m of track.money) if (m.date > date) out.push({ date: m.date, amount: m.amount });
  return out;
}

// ------------------------------------------------------------- benchmarks

export const DEFAULT_DEPOSIT_RATE = 0.07;

export interface Benchmark {
  key: string;
  button: string;
  /** The choice, given the caller's deposit rate (and, for the liquid fund, the scheme found). */
  choice: (depositRate: number, liquid?: BenchmarkChoice | null) => BenchmarkChoice;
}

const LIQUID_FALLBACK: BenchmarkChoice = { kind: "rate", label: "Liquid fund (6.5%)", rate: 0.065, compounding: "yearly" };

export const BENCHMARKS: ReadonlyArray<Benchmark> = [
  { key: "nifty", button: "Nifty 50 index", choice: () => ({ kind: "symbol", symbol: "^NSEI", label: "Nifty 50 index" }) },
  { key: "gold", button: "Gold", choice: () => ({ kind: "symbol", symbol: "GOLDBEES.NS", label: "Gold (GOLDBEES)" }) },
  { key: "liquid", button: "Liquid fund", choice: (_, liquid) => liquid ?? LIQUID_FALLBACK },
  {
    key: "fd",
    button: "Fixed rate",
    choice: (rate) => ({ kind: "rate", rate: rate > 0 ? rate : DEFAULT_DEPOSIT_RATE, compounding: "quarterly", label: "Fixed deposit", editable: true }),
  },
  { key: "ppf", button: "PPF 7.1%", choice: () => ({ kind: "rate", rate: 0.071, compounding: "yearly", label: "PPF", editable: true }) },
  { key: "inflation", button: "Inflation 6%", choice: () => ({ kind: "rate", rate: 0.06, compounding: "yearly", label: "Inflation", editable: true }) },
];

/** The liquid fund benchmark from the scheme found, labelled "<fund> (Direct)". */
export function liquidChoice(row: { code: string | number; name: string } | null | undefined): BenchmarkChoice | null {
  if (!row) return null;
  return { kind: "mf", code: String(row.code), label: row.name.replace(/ - Direct Plan.*$/i, " (Direct)") };
}

/** A searched fund's label: " (Direct)" for the direct growth plan, the growth option dropped. */
export function fundChoiceLabel(name: string): string {
  return name.replace(/ - Direct Plan - Growth.*$/i, " (Direct)").replace(/ - Growth.*$/i, "");
}

export function pathLabel(choice: BenchmarkChoice | null | undefined, fallback: string): string {
  if (!choice) return fallback;
  return choice.kind === "rate" ? `${choice.label} ${pct(choice.rate, 2)}` : choice.label;
}

/** A typed rate: strictly between −50% and 50% replaces the old one; anything else is ignored. */
export function typedRate(value: number | null): number | null {
  return value !== null && value > -50 && value < 50 ? value / 100 : null;
}

export interface ChosenPath {
  key: string;
  choice: BenchmarkChoice;
}

/**
 * Pressing a benchmark: one already chosen leaves its slot; another goes into
 * the first empty slot, or replaces the last one when all are taken.
 */
export function pressBenchmark(slots: ReadonlyArray<ChosenPath | null>, pressed: ChosenPath): Array<ChosenPath | null> {
  const at = slots.findIndex((s) => s?.key === pressed.key);
  const out = [...slots];
  if (at >= 0) {
    out[at] = null;
    return out;
  }
  const empty = out.findIndex((s) => s === null);
  out[empty >= 0 ? empty : out.length - 1] = pressed;
  return out;
}

// ------------------------------------------------------------ chart rows

export type TradeMark = "in" | "out" | "both";

export interface GrowthPoint {
  date: string;
  value: number;
  invested: number;
  trade?: TradeMark;
  p1?: number;
  p2?: number;
}

export type GrowthRange = "1Y" | "3Y" | "5Y" | "All";
const RANGE_YEARS: Readonly<Record<GrowthRange, number>> = { "1Y": 1, "3Y": 3, "5Y": 5, All: 0 };

/** The holding chart's points: actual value, money put in, trade marks, and paths B and C at the same index. */
export function growthPoints(
  actual: PathResult,
  capital: ReadonlyArray<MoneyEntry>,
  trades: ReadonlyArray<{ date: string; units: number }>,
  paths: ReadonlyArray<PathResult | null>,
  range: GrowthRange,
  today: string,
): GrowthPoint[] {
  const years = RANGE_YEARS[range];
  const cutoff = years ? addMonths(today, -12 * years) : "";
  const sortedCapital = [...capital].sort(byDate);
  const out: GrowthPoint[] = [];
  let capitalAt = 0;
  let c = 0;
  for (let i = 0; i < actual.points.length; i++) {
    const p = actual.points[i];
    while (c < sortedCapital.length && sortedCapital[c].date <= p.date) capitalAt += sortedCapital[c++].amount;
    if (p.date < cutoff) continue;
    const prev = i > 0 ? actual.points[i - 1].date : "";
    let bought = false;
    let sold = false;
    for (const t of trades) {
      if (t.date > prev && t.date <= p.date) {
        if (t.units > 0) bought = true;
        else if (t.units < 0) sold = true;
      }
    }
    const row: GrowthPoint = { date: p.date, value: p.value, invested: Math.max(0, capitalAt) };
    if (bought || sold) row.trade = bought && sold ? "both" : bought ? "in" : "out";
    const [b, c2] = paths;
    if (b) row.p1 = b.points[i]?.value;
    if (c2) row.p2 = c2.points[i]?.value;
    out.push(row);
  }
  return out;
}
