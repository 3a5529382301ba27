/**
 * Returns: the money-weighted annual rate of dated cash flows (XIRR) and
 * the modified Dietz return of one period.
 *
 * Cash flows for `xirr` carry the investor's sign: paid in negative,
 * received (proceeds, dividends, interest, a closing or current value)
 * positive. Days count actual/365 from local midnight of each date.
 */
import { dayNumber } from "./dates";

export interface CashFlow {
  /** "YYYY-MM-DD" */
  date: string;
  /** Rupees, investor's sign. */
  amount: number;
}

const FLOOR = -0.9999;
const CEILING = 100;

// Years from the first flow and amounts, side by side: XIRR runs over them dozens of times.
interface Points {
  t: Float64Array;
  a: Float64Array;
}

function npv({ t, a }: Points, r: number): number {
  let sum = 0;
  for (let i = 0; i < t.length; i++) sum += a[i] / (1 + r) ** t[i];
  return sum;
}

/** The value and its derivative by the rate, in one pass over the flows. */
function npvAndSlope({ t, a }: Points, r: number): { v: number; d: number } {
  const base = 1 + r;
  let v = 0;
  let d = 0;
  for (let i = 0; i < t.length; i++) {
    const pv = a[i] / base ** t[i];
    v += pv;
    d -= (t[i] * pv) / base;
  }
  return { v, d };
}

const usableAmount = (amount: unknown): amount is number => typeof amount === "number" && Number.isFinite(amount) && amount !== 0;

/**
 * Annual rate as a fraction (0.12 = 12 % a year), or null when no rate can
 * be given: fewer than two usable flows, no money in or no money out, all
 * on one day, or no root the bisection can bracket.
 */
export function xirr(flows: ReadonlyArray<CashFlow>): number | null {
  let n = 0;
  let paidIn = false;
  let receivedAny = false;
  for (const f of flows) {
    if (!usableAmount(f.amount)) continue;
    n++;
    if (f.amount < 0) paidIn = true;
    else receivedAny = true;
  }
  if (n < 2 || !paidIn || !receivedAny) return null;

  const days = new Float64Array(n);
  const a = new Float64Array(n);
  let received = 0;
  let paid = 0;
  let k = 0;
  for (const f of flows) {
    if (!usableAmount(f.amount)) continue;
    days[k] = dayNumber(f.date);
    a[k++] = f.amount;
    if (f.amount > 0) received += f.amount;
    else paid -= f.amount;
  }
  let first = Infinity;
  let earliest = 0;
  for (let i = 0; i < n; i++) {
    if (days[i] < first) {
      first = days[i];
      earliest = a[i];
    }
  }
  const t = new Float64Array(n);
  // Found by a loop: a long ledger's flows are more than a call takes as arguments.
  let span = -Infinity;
  for (let i = 0; i < n; i++) {
    t[i] = (days[i] - first) / 365;
    span = Number.isNaN(t[i]) || Number.isNaN(span) ? Number.NaN : Math.max(span, t[i]);
  }
  if (span < 1 / 365) return null;
  const points: Points = { t, a };

  // Newton from 10 %; it may leave the bracket upwards, which is fine.
  let r = 0.1;
  for (let i = 0; i < 100; i++) {
    const { v, d } = npvAndSlope(points, r);
    if (!Number.isFinite(v) || !Number.isFinite(d) || d === 0) break;
    const next = r - v / d;
    if (!Number.isFinite(next) || next <= FLOOR) break;
    if (Math.abs(next - r) < 1e-9) return next;
    r = next;
  }

  // Bisection on [−99.99 %, 10,000 %].
  let lo = FLOOR;
  let hi = CEILING;
  let vlo = npv(points, lo);
  const vhi = npv(points, hi);
  if (Math.sign(vlo) === Math.sign(vhi)) {
    // Almost everything was lost: report the floor rather than nothing.
    return vlo < 0 && earliest < 0 && received < paid ? FLOOR : null;
  }
  for (let i = 0; i < 300; i++) {
    const m = (lo + hi) / 2;
    const vm = npv(points, m);
    if (Math.abs(vm) < 1e-7) return m;
    if (Math.sign(vm) === Math.sign(vlo)) {
      lo = m;
      vlo = vm;
    } else {
      hi = m;
    }
  }
  return (lo + hi) / 2;
}

/**
 * A period's account of a holding or a set of them: start + added − withdrawn + growth + adjusted = end.
 * Income a holding paid the family (rent, interest paid out, dividends; running costs as negative
 * income) is neither money taken out nor growth: it is the family's income, and it counts in `ret`.
 */
export interface PeriodReturn {
  start: number;
  end: number;
  /** Money put in (capital; running costs are in `income`). */
  added: number;
  /** Money taken out (capital: sales, redemptions, maturities). */
  withdrawn: number;
  netIn: number;
  /** What the holdings earned: the change in value that no money and no correction explains. */
  growth: number;
  /** Income the holdings paid out in the period, net of running costs paid on them. */
  income: number;
  /** Typed balances that replaced a worked-out one: neither money nor growth. */
  adjusted: number;
  /** Fraction, income paid out included, or null when the base is a rupee or less. */
  ret: number | null;
}

/** What a growth track offers a period return; money is in the ledger's sign (put in positive). */
export interface ReturnTrack {
  value(date: string): number;
  /** Every flow, income ones included, for returns. */
  money: ReadonlyArray<{ date: string; amount: number }>;
  /** The flows of `money` that were income paid to the family (received positive, a cost paid negative). */
  income?: ReadonlyArray<{ date: string; amount: number }>;
  /** Jumps in value that are corrections rather than money or growth (raising the value positive). */
  adjust?: ReadonlyArray<{ date: string; amount: number }>;
}

/** The sum of dated amounts in (a, b]. */
function sumIn(flows: ReadonlyArray<{ date: string; amount: number }> | undefined, a: string, b: string): { plus: number; minus: number } {
  let plus = 0;
  let minus = 0;
  if (flows) {
    for (const f of flows) {
      if (!(f.date > a && f.date <= b)) continue;
      if (f.amount >= 0) plus += f.amount;
      else minus -= f.amount;
    }
  }
  return { plus, minus };
}

/**
 * The modified Dietz return of the period (a, b]: growth over the start
 * value plus money moved in the period, each weighted by the share of the
 * period it was present.
 */
export function periodReturn(tracks: ReadonlyArray<ReturnTrack>, a: string, b: string): PeriodReturn {
  const endDay = dayNumber(b);
  const span = Math.max(1, endDay - dayNumber(a));
  let start = 0;
  let end = 0;
  let added = 0;
  let withdrawn = 0;
  let income = 0;
  let adjusted = 0;
  let weighted = 0;
  for (const track of tracks) {
    start += track.value(a);
    end += track.value(b);
    const money = track.money;
    const index = moneyIndex(money);
    // Money in date order is searched for the period; any other order is read whole.
    let from = 0;
    let to = money.length;
    if (index) {
      from = firstAfter(money, a);
      to = firstAfter(money, b);
    }
    for (let i = from; i < to; i++) {
      const m = money[i];
      if (!(m.date > a && m.date <= b)) continue;
      if (m.amount >= 0) added += m.amount;
      else withdrawn -= m.amount;
      weighted += (m.amount * (endDay - (index ? index[i] : dayNumber(m.date)))) / span;
    }
    // Income flows sit in the money as their own entries: received ones were counted as taken out, costs as put in.
    const paid = sumIn(track.income, a, b);
    withdrawn -= paid.plus;
    added -= paid.minus;
    income += paid.plus - paid.minus;
    const jumps = sumIn(track.adjust, a, b);
    adjusted += jumps.plus - jumps.minus;
  }
  const netIn = added - withdrawn;
  const growth = end - start - netIn - adjusted;
  const base = start + weighted;
  return { start, end, added, withdrawn, netIn, growth, income, adjusted, ret: base > 1 ? (growth + income) / base : null };
}

// Tables ask one track's money for period after period: its day numbers are counted once per list.
const moneyIndexes = new WeakMap<ReadonlyArray<{ date: string }>, { length: number; first: string; last: string; days: Int32Array | null }>();

/** Counts a money list's days ahead of the period tables that will ask for them. */
export function readMoneyDays(money: ReadonlyArray<{ date: string }>): void {
  moneyIndex(money);
}

/** Day numbers of money listed in date order; null when it is not in date order. */
function moneyIndex(money: ReadonlyArray<{ date: string }>): Int32Array | null {
  const hit = moneyIndexes.get(money);
  const first = money.length ? money[0].date : "";
  const last = money.length ? money[money.length - 1].date : "";
  if (hit && hit.length === money.length && hit.first === first && hit.last === last) return hit.days;
  let days: Int32Array | null = new Int32Array(money.length);
  for (let i = 0; i < money.length; i++) {
    if (i > 0 && money[i].date < money[i - 1].date) {
      days = null;
      break;
    }
    days[i] = dayNumber(money[i].date);
  }
  moneyIndexes.set(money, { length: money.length, first, last, days });
  return days;
}

/** The first position whose date is after the given one, in a list in date order. */
function firstAfter(money: ReadonlyArray<{ date: string }>, date: string): number {
  let lo = 0;
  let hi = money.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (money[mid].date <= date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}
