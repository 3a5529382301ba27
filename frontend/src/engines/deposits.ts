/**
 * Fixed income: how deposits grow under each compounding and day count,
 * what they pay out, the TDS cut and when, renewal histories, recurring
 * deposits, provident-fund balances, annuities, APY and bonds.
 *
 * Pure: every function takes plain data and dates ("YYYY-MM-DD", compared
 * as text) and reads nothing from the ledger.
 */
import { addMonths, daysBetween, fyOf, yearsBetween } from "./dates";
import { keptByContent, keptFromLedger } from "./ledgerCaches";
import { xirr, type CashFlow } from "./xirr";

export { fyOf };

type Data = Record<string, unknown>;

/** A stored number or numeric text (commas allowed); anything else reads as 0. */
export function numOf(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string") {
    const n = Number(value.replace(/,/g, "").trim());
    return value.trim() !== "" && Number.isFinite(n) ? n : 0;
  }
  return 0;
}

const str = (value: unknown): string => (typeof value === "string" ? value : "");
const present = (value: unknown) => value !== undefined && value !== null && value !== "";

export const DEFAULT_RATES = {
  ppf: 0.071,
  epf: 0.0825,
  ssy: 0.082,
  nsc: 0.077,
  scss: 0.082,
  kvp: 0.075,
  nps: 0.1,
  pomis: 0.074,
  frsb: 0.0805,
  ec54: 0.0525,
  sgb_coupon: 0.025,
} as const;

export type DayCount = "actual_366" | "actual_365" | "periodic";
export const DAY_COUNTS: ReadonlyArray<DayCount> = ["actual_366", "actual_365", "periodic"];
const isDayCount = (v: unknown): v is DayCount => DAY_COUNTS.includes(v as DayCount);

const PERIODS_PER_YEAR: Readonly<Record<string, number>> = { monthly: 12, quarterly: 4, "half-yearly": 2, yearly: 1 };
const MONTHS_PER_STEP: Readonly<Record<string, number>> = { monthly: 1, quarterly: 3, "half-yearly": 6, yearly: 12 };

/** Months between two dates of a schedule of that frequency (12 for anything unknown). */
export function stepMonths(frequency: unknown): number {
  return MONTHS_PER_STEP[str(frequency)] ?? 12;
}

export interface DepositTerm {
  principal?: unknown;
  rate?: unknown;
  start?: string;
  maturity?: string;
  compounding?: string;
  day_count?: string;
  payout?: string;
  payout_freq?: string;
  simple_payout?: boolean;
  maturity_value?: unknown;
  tds?: unknown;
  renewed_on?: string;
  [key: string]: unknown;
}

// A deposit is valued on date after date, each time stepping through the same period ends from its
// start. Kept by start, then by months: a key joined from the two would be a new string made and
// hashed on every call, and each date a deposit is valued on asks for several.
const periodEnds = new Map<string, Map<number, string[]>>();
let periodLists = 0;
keptFromLedger(() => {
  periodEnds.clear();
  periodLists = 0;
});

/** The date `i` steps of `months` after the start: `addMonths(start, i * months)`, remembered. */
function periodEnd(start: string, months: number, i: number): string {
  if (!(i >= 0 && i <= 1200 && Number.isInteger(i))) return addMonths(start, i * months);
  let byMonths = periodEnds.get(start);
  if (!byMonths) {
    if (periodLists >= 20_000) {
      periodEnds.clear();
      periodLists = 0;
    }
    periodEnds.set(start, (byMonths = new Map()));
  }
  let list = byMonths.get(months);
  if (!list) {
    periodLists++;
    byMonths.set(months, (list = [addMonths(start, 0)]));
  }
  while (list.length <= i) list.push(addMonths(start, list.length * months));
  return list[i];
}

export function wholePeriods(start: string, end: string, months: number): { k: number; days: number } {
  if (!(end > start)) return { k: 0, days: 0 };
  const ys = Number(start.slice(0, 4));
  const ms = Number(start.slice(5, 7));
  const ye = Number(end.slice(0, 4));
  const me = Number(end.slice(5, 7));
  let k = Math.floor(((ye - ys) * 12 + me - ms) / months) + 1;
  while (k > 0 && periodEnd(start, months, k) > end) k--;
  return { k, days: daysBetween(periodEnd(start, months, k), end) };
}

const isLeap = (y: number) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;

export function yearFraction(from: string, to: string, method: string = "actual_365"): number {
  if (!(to > from)) return 0;
  if (method === "actual_365") return daysBetween(from, to) / 365;
  let years = 0;
  let piece = from;
  while (piece < to) {
    const y = Number(piece.slice(0, 4));
    const next = `${String(y + 1).padStart(4, "0")}-01-01`;
    const end = next < to ? next : to;
    years += daysBetween(piece, end) / (isLeap(y) ? 366 : 365);
    piece = end;
  }
  return years;
}

/** Rounds to the nearest whole rupee, halves upward. */
const wholeRupee = (x: number) => Math.floor(x + 0.5);

export function growDeposit(
  principal: number,
  rate: number,
  start: string,
  end: string,
  compounding: string = "quarterly",
  dayCount: string = "periodic",
  wholeRupees = false,
): number {
  if (!(end > start)) return principal;
  const R = wholeRupees ? wholeRupee : (x: number) => x;
  const f = dayCount === "actual_366" ? "actual_366" : "actual_365";
  if (compounding === "simple") return principal + R(principal * rate * yearFraction(start, end, f));
  const p = PERIODS_PER_YEAR[compounding] ?? 4;
  const n = 12 / p;
  const { k } = wholePeriods(start, end, n);
  let amount = principal;
  let q = start;
  for (let i = 1; i <= k; i++) {
    const t = periodEnd(start, n, i);
    amount += dayCount === "periodic" ? R((amount * rate) / p) : R(amount * rate * yearFraction(q, t, f));
    q = t;
  }
  return amount + R(amount * rate * yearFraction(q, end, f));
}

export function growthFactor(rate: number, start: string, end: string, compounding?: string, dayCount?: string): number {
  return growDeposit(1, rate, start, end, compounding || "quarterly", dayCount || "periodic", false);
}

const dayCountOf = (term: DepositTerm): string => (isDayCount(term.day_count) ? term.day_count : "periodic");

export function depositValue(term: DepositTerm, date: string): number {
  const principal = numOf(term.principal);
  if (term.payout === "payout") return principal;
  const start = str(term.start);
  const maturity = str(term.maturity);
  const end = maturity && date > maturity ? maturity : date;
  const dayCount = dayCountOf(term);
  return growDeposit(principal, numOf(term.rate) / 100, start, end, term.compounding || "quarterly", dayCount, dayCount !== "periodic");
}

export function depositPayouts(term: DepositTerm, date: string): { date: string; amount: number }[] {
  const start = str(term.start);
  if (term.payout !== "payout" || !start) return [];
  const n = stepMonths(term.payout_freq || "quarterly");
  const maturity = str(term.maturity);
  const last = maturity && maturity < date ? maturity : date;
  const P = numOf(term.principal);
  const r = numOf(term.rate) / 100;
  const discounted = n === 1 && !term.simple_payout;
  const flat = discounted ? (P * (r / 12)) / (1 + r / 12) : (P * r * n) / 12;
  const dayCount = dayCountOf(term);
  const out: { date: string; amount: number }[] = [];
  let previous = start;
  for (let i = 1; i <= 1199; i++) {
    const d = periodEnd(start, n, i);
    if (d > last) break;
    const amount = dayCount !== "periodic" && !discounted ? P * r * yearFraction(previous, d, dayCount) : flat;
    out.push({ date: d, amount });
    previous = d;
  }
  return out;
}

export interface TdsPolicy {
  from: "deposit" | "savings" | "none";
  rate: number;
  freq: "yearly" | "quarterly";
  applies: (fy: number) => boolean;
}

export function tdsPolicy(data: Data): TdsPolicy {
  const kind = str(data.account_kind) || "resident";
  if (kind === "nre" || kind === "fcnr") return { from: "none", rate: 0, freq: "yearly", applies: () => false };
  const from = data.tds_from === "savings" || data.tds_from === "none" ? data.tds_from : "deposit";
  const typed = numOf(data.tds_rate);
  const rate = typed > 0 ? typed / 100 : kind === "nro" ? 0.312 : 0.1;
  const freq = data.tds_freq === "quarterly" ? "quarterly" : "yearly";
  const listed = Array.isArray(data._tds_fys) ? (data._tds_fys as unknown[]).map(Number) : [];
  const always = kind === "nro" || typed > 0;
  return { from, rate, freq, applies: (fy) => always || listed.includes(fy) };
}

export function tdsDates(from: string, to: string, frequency: string): string[] {
  const out: string[] = [];
  const days = frequency === "quarterly" ? ["03-31", "06-30", "09-30", "12-31"] : ["03-31"];
  for (let y = Number(from.slice(0, 4)); y <= Number(to.slice(0, 4)); y++) {
    for (const md of days) {
      const d = `${String(y).padStart(4, "0")}-${md}`;
      if (d > from && d <= to) out.push(d);
    }
  }
  return out;
}

// A term's growth factors on its cuts' dates; its rate, start, compounding and day count never change.
const factorsByTerm = new WeakMap<DepositTerm, KeptTerm>();

interface KeptTerm {
  start: string;
  factor: (date: string) => number;
  byDate: Map<string, number>;
  walks: WeakMap<TdsPolicy, { maturity: string; principal: number; cuts: string[]; states: CutState[] }>;
}

/**
 * `growthFactor` from one start on many dates: the whole periods it compounds are stepped once and
 * kept, in the same order of the same sums, so each date adds only its broken period. Periodic day
 * count only (the others step by their own days).
 */
function compoundingSteps(rate: number, start: string, compounding: string, dayCount: string): ((date: string) => number) | null {
  if (dayCount !== "periodic" || compounding === "simple") return null;
  const p = PERIODS_PER_YEAR[compounding] ?? 4;
  const n = 12 / p;
  const amounts = [1];
  return (date) => {
    if (!(date > start)) return 1;
    const { k } = wholePeriods(start, date, n);
    while (amounts.length <= k) {
      const amount = amounts[amounts.length - 1];
      amounts.push(amount + (amount * rate) / p);
    }
    const amount = amounts[k];
    const q = k === 0 ? start : periodEnd(start, n, k);
    return amount + amount * rate * yearFraction(q, date, "actual_365");
  };
}

/**
 * The value of `valueAfterTds` alone. A term that pays its interest out is worth its principal
 * whatever was cut from the payouts, so the payouts to its date are not listed and added up.
 */
export function termValueAfterTds(term: DepositTerm, date: string, policy: TdsPolicy): number {
  return term.payout === "payout" ? depositValue(term, date) : valueAfterTds(term, date, policy).value;
}

export function valueAfterTds(term: DepositTerm, date: string, policy: TdsPolicy): { value: number; tds: number } {
  const start = str(term.start);
  if (policy.from !== "deposit" || !(policy.rate > 0) || !start || !(date > start)) return { value: depositValue(term, date), tds: 0 };
  if (term.payout === "payout") {
    const tds = depositPayouts(term, date)
      .filter((p) => policy.applies(fyOf(p.date)))
      .reduce((s, p) => s + p.amount * policy.rate, 0);
    return { value: depositValue(term, date), tds };
  }
  const maturity = str(term.maturity);
  const end = maturity && date > maturity ? maturity : date;
  const principal = numOf(term.principal);
  if (term.compounding === "simple") {
    const cuts = tdsDates(start, end, policy.freq);
    if (end === maturity && cuts[cuts.length - 1] !== maturity) cuts.push(maturity);
    let previous = principal;
    let tds = 0;
    let last = principal;
    for (const x of [...cuts, end]) {
      const v = depositValue(term, x);
      if (policy.applies(fyOf(x))) tds += (v - previous) * policy.rate;
      previous = v;
      last = v;
    }
    return { value: last - tds, tds };
  }

  const kept = keptFor(term, start);
  const { base, tds, q } = maturity
    ? afterCuts(kept, policy, maturity, end, principal)
    : tdsDates(start, end, policy.freq).reduce<CutState>((at, x) => cutAt(kept, policy, at, x), { base: principal, tds: 0, q: start });
  if (!(q < end)) return { value: base, tds };
  // The date asked for is worked out afresh, the cuts' dates are kept: a track asks each date once
  // and remembers its value, and a deposit's every month end kept here too held as much again.
  const v = (base * kept.factor(end)) / factorOf(kept, q);
  const accrued = policy.applies(fyOf(end)) ? (v - base) * policy.rate : 0;
  return { value: v - accrued, tds: tds + accrued };
}

/** Where a deposit stands after a TDS cut: its balance, the tax cut so far and the cut's date. */
interface CutState {
  base: number;
  tds: number;
  q: string;
}

function keptFor(term: DepositTerm, start: string): KeptTerm {
  let kept = factorsByTerm.get(term);
  if (!kept) {
    const rate = numOf(term.rate) / 100;
    const compounding = term.compounding || "quarterly";
    const dayCount = dayCountOf(term);
    const factor = compoundingSteps(rate, start, compounding, dayCount) ?? ((x: string) => growthFactor(rate, start, x, compounding, dayCount));
    factorsByTerm.set(term, (kept = { byDate: new Map(), factor, start, walks: new WeakMap() }));
  }
  return kept;
}

function factorOf(kept: KeptTerm, date: string): number {
  let f = kept.byDate.get(date);
  if (f === undefined) kept.byDate.set(date, (f = kept.factor(date)));
  return f;
}

function cutAt(kept: KeptTerm, policy: TdsPolicy, { base, tds, q }: CutState, x: string): CutState {
  const v = (base * factorOf(kept, x)) / factorOf(kept, q);
  const cut = policy.applies(fyOf(x)) ? (v - base) * policy.rate : 0;
  return { base: v - cut, tds: tds + cut, q: x };
}

/**
 * The state after every cut up to `end` of a term that matures. Each date asked for walks the same
 * cuts from the start, so the states after them are kept with the term and its policy: a later
 * date goes on from the last cut before it.
 */
function afterCuts(kept: KeptTerm, policy: TdsPolicy, maturity: string, end: string, principal: number): CutState {
  let walk = kept.walks.get(policy);
  if (!walk || walk.maturity !== maturity || walk.principal !== principal) {
    walk = { maturity, principal, cuts: tdsDates(kept.start, maturity, policy.freq), states: [{ base: principal, tds: 0, q: kept.start }] };
    kept.walks.set(policy, walk);
  }
  const { cuts, states } = walk;
  let n = 0;
  let hi = cuts.length;
  while (n < hi) {
    const mid = (n + hi) >> 1;
    if (cuts[mid] <= end) n = mid + 1;
    else hi = mid;
  }
  while (states.length <= n) states.push(cutAt(kept, policy, states[states.length - 1], cuts[states.length - 1]));
  // A term that matures between two cuts has its tax cut on the day it matures.
  return end === maturity && cuts[n - 1] !== maturity ? cutAt(kept, policy, states[n], maturity) : states[n];
}

export function payoutTds(term: DepositTerm, date: string | undefined, policy: TdsPolicy): number {
  return policy.from === "deposit" && date ? valueAfterTds(term, date, policy).tds : 0;
}

export function netPayouts(term: DepositTerm, date: string, policy: TdsPolicy): { date: string; amount: number }[] {
  return depositPayouts(term, date).map((p) =>
    policy.from === "deposit" && policy.rate !== 0 && policy.applies(fyOf(p.date))
      ? { date: p.date, amount: p.amount * (1 - policy.rate) }
      : p,
  );
}

export function depositNetPayouts(data: Data, term: DepositTerm, date: string): { date: string; amount: number }[] {
  return netPayouts(term, date, tdsPolicy(data));
}

export type TermStatus = "renewed" | "closed" | "matured" | "active";

export interface TermRecord extends DepositTerm {
  status: TermStatus;
  added: number;
  endValue: number;
  endDate: string;
  tds: number;
  tdsInferred: boolean;
}

function history(data: Data): DepositTerm[] {
  return Array.isArray(data.history) ? (data.history as unknown[]).filter((t): t is DepositTerm => !!t && typeof t === "object") : [];
}

function allTerms(data: Data): DepositTerm[] {
  const d = isDayCount(data.day_count) ? data.day_count : isDayCount(data._day_count) ? data._day_count : undefined;
  const past = history(data).map((t) => ({
    ...t,
    ...(data.simple_payout ? { simple_payout: true } : {}),
    ...(d ? { day_count: d } : {}),
  }));
  const current: DepositTerm = {
    principal: data.principal,
    rate: data.rate,
    start: str(data.start),
    maturity: str(data.maturity),
    compounding: str(data.compounding) || undefined,
    payout: str(data.payout) || undefined,
    payout_freq: str(data.payout_freq) || undefined,
    simple_payout: data.simple_payout === true,
    ...(d ? { day_count: d } : {}),
  };
  return [...past, current];
}

const closedOf = (data: Data) =>
  data.closed && typeof data.closed === "object" ? (data.closed as { date?: string; amount?: unknown }) : null;

// The model, the growth tracks and the tax and cash-flow views each ask for the same deposit's terms:
// they are worked out once per deposit's data and date.
const termsByContent = keptByContent<TermRecord[]>(5_000);

const termsOf = (data: Data, asOf: string): TermRecord[] =>
  termsByContent(
    () => `${asOf}|${JSON.stringify(data)}`,
    () => workOutTerms(data, asOf),
  );

/**
 * Each term of a deposit with the date it ended, for a term renewed or closed (as `depositTerms`
 * has it), null for the running one: what does not change with the date it is asked on, without
 * valuing any term.
 */
export function depositSpans(data: Data): Array<{ term: DepositTerm; ended: string | null }> {
  const terms = allTerms(data);
  const closed = closedOf(data);
  return terms.map((term, i) => {
    const next = terms[i + 1];
    if (next) return { term, ended: str(term.renewed_on) || str(next.start) };
    return { term, ended: closed ? str(closed.date) : null };
  });
}

export function depositTerms(data: Data, asOf: string): TermRecord[] {
  return termsOf(data, asOf).map((t) => ({ ...t }));
}

function workOutTerms(data: Data, asOf: string): TermRecord[] {
  const policy = tdsPolicy(data);
  const spans = depositSpans(data);
  const terms = spans.map((s) => s.term);
  const received: number[] = [];
  const out: TermRecord[] = [];
  const closed = closedOf(data);
  terms.forEach((term, i) => {
    const isPast = i < terms.length - 1;
    const next = terms[i + 1];
    const ended = spans[i].ended ?? "";
    const added = i === 0 ? 0 : numOf(term.principal) - received[i - 1];
    if (isPast) {
      const M = numOf(term.maturity_value);
      const end = ended || str(term.maturity);
      let tds = 0;
      let inferred = false;
      let got = M;
      if (term.payout === "payout") {
        const entered = present(term.tds) ? numOf(term.tds) : 0;
        tds = payoutTds(term, end || undefined, policy) + entered;
        got = M - entered;
      } else if (present(term.tds)) {
        tds = numOf(term.tds);
        got = M - tds;
      } else {
        const gap = M - numOf(next.principal);
        const model = end ? valueAfterTds(term, end, policy).tds : 0;
        if (gap >= 1 && model >= 1 && Math.abs(gap - model) <= 0.2 * model) {
          tds = gap;
          inferred = true;
          got = M - gap;
        }
      }
      received.push(got);
      out.push({
        ...term,
        status: "renewed",
        added,
        endValue: got,
        endDate: ended,
        tds,
        tdsInferred: inferred,
      });
      return;
    }
    if (closed) {
      out.push({ ...term, status: "closed", added, endValue: numOf(closed.amount), endDate: ended, tds: valueAfterTds(term, ended, policy).tds, tdsInferred: false });
      return;
    }
    const maturity = str(term.maturity);
    const after = valueAfterTds(term, asOf, policy);
    out.push({
      ...term,
      status: maturity && maturity <= asOf ? "matured" : "active",
      added,
      endValue: after.value,
      endDate: maturity && maturity < asOf ? maturity : asOf,
      tds: after.tds,
      tdsInferred: false,
    });
  });
  return out;
}

export function maturityValueAfterTds(data: Data, term: DepositTerm): number {
  const maturity = str(term.maturity);
  return maturity ? valueAfterTds(term, maturity, tdsPolicy(data)).value : 0;
}

export function depositCashFlows(data: Data, asOf: string): CashFlow[] {
  const terms = termsOf(data, asOf);
  if (!terms.length || !str(terms[0].start)) return [];
  const policy = tdsPolicy(data);
  const flows: CashFlow[] = [{ date: str(terms[0].start), amount: -numOf(terms[0].principal) }];
  terms.forEach((t, i) => {
    if (i > 0 && t.added !== 0) flows.push({ date: str(t.start), amount: -t.added });
    for (const p of netPayouts(t, t.endDate, policy)) flows.push(p);
  });
  const last = terms[terms.length - 1];
  flows.push({ date: last.status === "closed" ? last.endDate : asOf, amount: last.endValue });
  return flows;
}

export interface DepositSummary {
  invested: number;
  value: number;
  redeemed: number | null;
  interestReceived: number;
  gain: number;
  absReturnPct: number | null;
  xirr: number | null;
  years: number;
  terms: TermRecord[];
  tdsPaid: number;
}

export function depositSummary(data: Data, asOf: string): DepositSummary {
  const terms = depositTerms(data, asOf);
  const policy = tdsPolicy(data);
  const first = terms[0];
  const putIn = numOf(first?.principal) + terms.reduce((s, t) => s + (t.added > 0 ? t.added : 0), 0);
  const withdrawn = terms.reduce((s, t) => s + (t.added < 0 ? -t.added : 0), 0);
  const interestReceived = terms.reduce((s, t) => s + netPayouts(t, t.endDate, policy).reduce((a, p) => a + p.amount, 0), 0);
  const last = terms[terms.length - 1];
  const lastValue = last?.endValue ?? 0;
  const closed = last?.status === "closed";
  const gain = lastValue + withdrawn + interestReceived - putIn;
  const start = str(first?.start);
  return {
    invested: putIn - withdrawn,
    value: closed ? 0 : lastValue,
    redeemed: closed ? lastValue : null,
    interestReceived,
    gain,
    absReturnPct: putIn > 0 ? gain / putIn : null,
    xirr: xirr(depositCashFlows(data, asOf)),
    years: start ? Math.max(0, yearsBetween(start, closed ? last.endDate : asOf)) : 0,
    terms,
    tdsPaid: terms.reduce((s, t) => s + t.tds, 0),
  };
}

export interface TermCorrection {
  principal: unknown;
  rate: unknown;
  start: string;
  maturity: string;
  received: unknown;
  tds: unknown;
  renewed_on: string;
}

export function correctTerm(data: Data, index: number, values: TermCorrection): Data | string {
  const past = history(data);
  if (!Number.isInteger(index) || index < 0 || index >= past.length) return "That term isn't in the history";
  const principal = numOf(values.principal);
  const rate = numOf(values.rate);
  const received = numOf(values.received);
  const tds = numOf(values.tds);
  const { start, maturity, renewed_on: renewedOn } = values;
  if (!(principal > 0)) return "Enter the deposit amount";
  if (!(rate > 0) || rate > 50) return "Enter a rate between 0 and 50%";
  if (!(received > 0)) return "Enter what the term paid out";
  if (tds < 0) return "TDS can't be negative";
  if (!start || !maturity || !(maturity > start)) return "Maturity must be after the start";
  if (!renewedOn || renewedOn < start) return "The renewal can't be before the term started";
  const closed = closedOf(data);
  if (closed && str(closed.date) && renewedOn > str(closed.date)) return "The renewal can't be after the FD was redeemed";
  if (index > 0 && !(start > str(past[index - 1].start))) return "The start must be after the previous term's start";
  const following = index < past.length - 1 ? str(past[index + 1].maturity) : str(data.maturity);
  if (following && renewedOn >= following) return "The renewal must be before the next term matures";

  const next = past.map((t) => ({ ...t }));
  next[index] = {
    ...next[index],
    principal,
    rate,
    start,
    maturity,
    maturity_value: received + tds,
    tds,
    renewed_on: renewedOn,
  };
  if (index > 0) next[index - 1].renewed_on = start;
  const result: Data = { ...data, history: next };
  if (index < past.length - 1) next[index + 1].start = renewedOn;
  else result.start = renewedOn;
  return result;
}

export function undoRenewal(data: Data): Data {
  const past = history(data);
  if (!past.length) return data;
  const { maturity_value: _m, renewed_on: _r, tds: _t, ...restored } = past[past.length - 1];
  const result: Data = { ...data, ...restored };
  for (const key of ["compounding", "payout", "payout_freq"]) {
    if (!(key in restored)) delete result[key];
  }
  const remaining = past.slice(0, -1);
  if (remaining.length) result.history = remaining;
  else delete result.history;
  return result;
}

export function maturityCalendar(
  items: ReadonlyArray<{ maturity?: string | null; amount: number }>,
  today: string,
  months = 24,
): { months: { key: string; amount: number; count: number }[]; later: { amount: number; count: number } } {
  const buckets = Array.from({ length: months }, (_, i) => ({ key: addMonths(`${today.slice(0, 7)}-01`, i).slice(0, 7), amount: 0, count: 0 }));
  const later = { amount: 0, count: 0 };
  const lastKey = buckets.length ? buckets[buckets.length - 1].key : today.slice(0, 7);
  for (const item of items) {
    const m = item.maturity;
    if (!m || m < today) continue;
    const bucket = buckets.find((b) => b.key === m.slice(0, 7));
    if (bucket) {
      bucket.amount += item.amount;
      bucket.count++;
    } else if (m.slice(0, 7) > lastKey) {
      later.amount += item.amount;
      later.count++;
    }
  }
  return { months: buckets, later };
}

export function rdValue(
  { installment, rate, start, months }: { installment: number; rate: number; start: string; months: number },
  date: string,
): { value: number; paid: number } {
  const maturity = addMonths(start, months);
  const end = date > maturity ? maturity : date;
  const W = wholePeriods(start, end, 1).k;
  let paid = 0;
  let value = 0;
  for (let j = 0; j < months; j++) {
    if (addMonths(start, j) > date) break;
    paid += installment;
    const t = Math.max(0, W - j);
    const x = Math.max(0, daysBetween(addMonths(start, j + t), end));
    value += installment * (1 + rate / 4) ** (t / 3) * (1 + (rate * x) / 365);
  }
  return { value, paid };
}

export function growBalance(balance: number, from: string, rate: number, to: string, mode: "smooth" | "fy" = "smooth"): number {
  if (!(to > from)) return balance;
  if (mode === "smooth") return balance * (1 + rate) ** (daysBetween(from, to) / 365);
  let month = from.slice(5, 10) === "03-31" ? addMonths(`${from.slice(0, 7)}-01`, 1) : `${from.slice(0, 7)}-01`;
  let owed = balance;
  let accrued = 0;
  for (let i = 0; i < 1200; i++) {
    const nextMonth = addMonths(month, 1);
    if (nextMonth > to) break;
    accrued += (owed * rate) / 12;
    if (month.slice(5, 7) === "03") {
      owed += accrued;
      accrued = 0;
    }
    month = nextMonth;
  }
  return owed + accrued;
}

/** Start, then one step on each time, while not after the end. Nothing when the start is after the end. */
export function scheduleDates(start: string, frequency: string, end: string, atMost = 1200): string[] {
  const out: string[] = [];
  if (!start || start > end) return out;
  const n = stepMonths(frequency);
  for (let i = 0; i < atMost; i++) {
    const d = addMonths(start, i * n);
    if (d > end) break;
    out.push(d);
  }
  return out;
}

export function annuityStatus(
  data: Data,
  date: string,
): { value: number; invested: number; received: number; xirr: number | null; next: string | null } {
  const price = numOf(data.purchase_price);
  const pension = numOf(data.pension);
  const purchase = str(data.purchase_date);
  const first = str(data.start) || purchase;
  if (!first || !purchase) return { value: price, invested: price, received: 0, xirr: null, next: null };
  const frequency = str(data.frequency) || "monthly";
  const end = str(data.end);
  const payouts = scheduleDates(first, frequency, end && end < date ? end : date);
  const refunded = data.refund !== "no";
  const ended = !!end && end <= date;
  const value = refunded && !ended ? price : 0;
  const flows: CashFlow[] = [{ date: purchase, amount: -price }, ...payouts.map((d) => ({ date: d, amount: pension }))];
  if (refunded && ended) flows.push({ date: end, amount: price });
  if (value > 0) flows.push({ date, amount: value });
  const next = scheduleDates(first, frequency, end || "9999-12-31").find((d) => d >= date) ?? null;
  return { value, invested: price, received: payouts.length * pension, xirr: xirr(flows), next };
}

export function apyStatus(data: Data, date: string): { paid: number; count: number; next: string | null } {
  const start = str(data.start);
  if (!start) return { paid: 0, count: 0, next: null };
  const frequency = str(data.frequency) || "monthly";
  const pensionFrom = str(data.pension_from);
  const bound = pensionFrom ? addMonths(pensionFrom, -1) : "9999-12-31";
  const count = scheduleDates(start, frequency, bound < date ? bound : date).length;
  const next = scheduleDates(start, frequency, bound).find((d) => d > date) ?? null;
  return { paid: count * numOf(data.contribution), count, next };
}

export function bondStatus(
  data: Data,
  date: string,
): { value: number; invested: number; coupons: number; xirr: number | null } {
  const units = numOf(data.units) || 1;
  const face = numOf(data.face_value) * units;
  const invested = present(data.invested) ? numOf(data.invested) : face;
  const c = numOf(data.coupon) / 100;
  const frequency = str(data.coupon_freq) || "yearly";
  const maturity = str(data.maturity);
  const end = maturity && maturity < date ? maturity : date;
  const market = present(data.market_price) ? numOf(data.market_price) * units : null;
  const issue = str(data.issue_date);
  if (!issue) return { value: market ?? face, invested, coupons: 0, xirr: null };
  if (data.coupon_freq === "cumulative") {
    const value = market ?? face * growthFactor(c, issue, end, "yearly", "periodic");
    return { value, invested, coupons: 0, xirr: xirr([{ date: issue, amount: -invested }, { date, amount: value }]) };
  }
  const coupon = (face * c * stepMonths(frequency)) / 12;
  const couponDates = scheduleDates(issue, frequency, end).slice(1);
  const lastCoupon = couponDates.length ? couponDates[couponDates.length - 1] : issue;
  const accrued = face * c * Math.max(0, yearsBetween(lastCoupon, end));
  const value = market ?? face + accrued;
  const flows: CashFlow[] = [{ date: issue, amount: -invested }, ...couponDates.map((d) => ({ date: d, amount: coupon })), { date, amount: value }];
  return { value, invested, coupons: coupon * couponDates.length, xirr: c > 0 ? xirr(flows) : null };
}
