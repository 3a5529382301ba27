/**
 * Growth tracks: every holding and asset as a value on any past date plus
 * its dated money flows, from the month-end price history where there is
 * one and estimates where there is not; and from the tracks the yearly and
 * monthly tables, the month-end series of assets, liabilities and money
 * invested, and a combined XIRR.
 *
 * Money on a track carries the ledger's sign: positive is put in (or, on a
 * loan, borrowed), negative is taken out.
 */
import { ASSET_TYPE_BY_KEY, readNumber, type AssetClass } from "./catalog";
import { addDays, addMonths, dayNumber, daysBetween, fyLabel, fyOf, lastDateOnOrBefore, todayIso, yearsBetween } from "./dates";
import {
  apyStatus,
  bondStatus,
  DEFAULT_RATES,
  depositCashFlows,
  depositTerms,
  growBalance,
  netPayouts,
  rdValue,
  scheduleDates,
  stepMonths,
  tdsPolicy,
  termValueAfterTds,
} from "./deposits";
import { fundBucket } from "./funds";
import { fxNow, historyRate, type HistoryPoint } from "./historyRebuild";
import { loanPlan, outstandingOn } from "./loans/schedule";
import { npsTrack, type NpsPoint } from "./nps";
import {
  buildPortfolio,
  catalogValue,
  goldPricePerGram,
  groupSteps,
  inView,
  normalisedData,
  sameParts,
  settingNumber,
  snapshotParts,
  tdsYearSteps,
  type AssetRow,
  type InstrumentRow,
  type LedgerSnapshot,
  type PortfolioModel,
  type TxnRow,
} from "./portfolio";
import { readJsonObject } from "./json";
import { propertyModel, propertyValueOn, type PropertyParts } from "./property";
import { propertyCash, propertyIncome, propertyMoney } from "./propertyReturns";
import { periodReturn, xirr, type CashFlow, type PeriodReturn } from "./xirr";
import { runInSlices, runSteps, type Steps } from "./slices";
import { fromIncomeOf, periodBooks } from "./books";
import { keptFromLedger } from "./ledgerCaches";

export interface Track {
  key: string;
  label: string;
  bucket: AssetClass;
  memberId: number | null;
  estimated: boolean;
  liability: boolean;
  /** The date of the history point behind a value; market tracks only. */
  priceDate: ((date: string) => string | null) | null;
  value: (date: string) => number;
  money: CashFlow[];
  capital: CashFlow[];
  cash?: CashFlow[];
  /**
   * The flows of `money` that were income paid to the family rather than money taken out: rent
   * (running costs as negative income), interest and coupons paid out, dividends, a pension. Each
   * is its own entry in `money`, with the opposite sign; `cash` leaves them out.
   */
  income?: CashFlow[];
  /** The income is among the family's income rows already (a property's rent): not to be added again. */
  incomeInRows?: boolean;
  /** What the income is called in a month's list ("Interest", "Dividend", "Pension"). */
  incomeLabel?: string;
  /** Corrections: a typed balance that replaced the worked-out one on its day (raising the value positive). */
  adjust?: CashFlow[];
}

// ---------------------------------------------------------------- points

/** Value of the last point dated on or before the date, or null. */
export function valueOnOrBefore(points: ReadonlyArray<HistoryPoint>, date: string): number | null {
  const i = lastOnOrBefore(points, date);
  return i < 0 ? null : points[i].value;
}

function lastOnOrBefore(points: ReadonlyArray<{ date: string }>, date: string): number {
  let lo = 0;
  let hi = points.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (points[mid].date <= date) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

/** Straight line by days between the points around the date, held flat beyond the ends; null without points. */
export function interpolate(points: ReadonlyArray<HistoryPoint>, date: string): number | null {
  if (!points.length) return null;
  if (date <= points[0].date) return points[0].value;
  const last = points[points.length - 1];
  if (date >= last.date) return last.value;
  const i = lastOnOrBefore(points, date);
  const p = points[i];
  const q = points[i + 1];
  const span = daysBetween(p.date, q.date);
  return span > 0 ? p.value + ((q.value - p.value) * daysBetween(p.date, date)) / span : q.value;
}

/** The same flows in the same order. */
const sameFlows = (a: ReadonlyArray<CashFlow>, b: ReadonlyArray<CashFlow>) => a.length === b.length && a.every((f, i) => f === b[i]);

const byDate = <T extends { date: string }>(a: T, b: T) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0);
const monthEnd = (month: string) => addDays(addMonths(`${month}-01`, 1), -1);

// ---------------------------------------------------------------- market

function marketTrack(
  instrument: InstrumentRow,
  memberId: number,
  txns: ReadonlyArray<TxnRow>,
  latest: { date: string; close: number } | null,
  history: ReadonlyArray<HistoryPoint> | undefined,
  rate: (currency: string, date: string) => number,
): Track {
  const currency = instrument.currency || "INR";
  // Trade prices stand in only before the history starts, or where there is none: drawn up when first asked.
  let tradePoints: HistoryPoint[] | null = null;
  const trades = (): HistoryPoint[] => {
    if (tradePoints) return tradePoints;
    const points = txns
      .filter((t) => Math.abs(Number(t.units) || 0) > 0 && Number(t.price) > 0)
      .map((t) => ({ date: t.date, value: Number(t.price) }));
    if (latest) points.push({ date: latest.date, value: latest.close });
    return (tradePoints = points.sort(byDate));
  };
  const hist = history && history.length ? history : null;
  const firstHist = hist ? hist[0] : null;
  const lastHist = hist ? hist[hist.length - 1] : null;

  const price = (t: string): number => {
    if (latest && t >= latest.date) return latest.close;
    if (hist && lastHist && t > lastHist.date && latest && latest.date > lastHist.date) {
      return interpolate([lastHist, { date: latest.date, value: latest.close }], t) ?? 0;
    }
    if (hist && firstHist && t >= firstHist.date) return valueOnOrBefore(hist, t) ?? 0;
    return interpolate(trades(), t) ?? 0;
  };

  // Units held after each dated step, for a search by date: the dates and the units side by side,
  // where an object per step held as much again as the holding's flows.
  const stepDates: string[] = [];
  const stepUnits = new Float64Array(txns.length);
  let held = 0;
  for (const t of txns) {
    held += Number(t.units) || 0;
    const last = stepDates.length - 1;
    if (last >= 0 && stepDates[last] === t.date) stepUnits[last] = held;
    else stepUnits[stepDates.push(t.date) - 1] = held;
  }
  const unitsOn = (d: string) => {
    const i = lastDateOnOrBefore(stepDates, d);
    return i < 0 ? 0 : stepUnits[i];
  };

  const money: CashFlow[] = [];
  // Capital is the money that moved units; until some money did not, the two lists are one.
  let capital: CashFlow[] | null = null;
  // Money that moved no units (a dividend paid out) was income to the family, not money taken out.
  const income: CashFlow[] = [];
  // The money that moved units, leaving out demergers. The flows are the money's own (nothing
  // changes a flow once made), and without a demerger the list is the capital's.
  const cash: CashFlow[] = [];
  let demerged = false;
  for (const t of txns) {
    const amount = (t.amount_minor / 100) * rate(currency, t.date);
    const isDemerger = t.type === "demerger_out" || t.type === "demerger_in";
    if (isDemerger) demerged = true;
    const moved = Math.abs(Number(t.units) || 0) > 0;
    let flow: CashFlow | null = null;
    if (amount !== 0 && t.type !== "dividend_reinvest") {
      flow = { date: t.date, amount };
      money.push(flow);
      if (moved || t.type === "demerger_out") capital?.push(flow);
      else {
        capital ??= money.slice(0, -1);
        if (!isDemerger) income.push({ date: t.date, amount: -amount });
      }
    }
    if (moved && !isDemerger && t.type !== "dividend_reinvest" && t.amount_minor !== 0) cash.push(flow ?? { date: t.date, amount });
  }
  const track: Track = {
    key: `${instrument.id}:${memberId}`,
    label: instrument.name,
    bucket: fundBucket(instrument),
    memberId,
    estimated: !hist,
    liability: false,
    priceDate: (t) => {
      if (!hist || !firstHist || t < firstHist.date || (latest && t >= latest.date)) return null;
      if (lastHist && t > lastHist.date) return lastHist.date;
      const i = lastOnOrBefore(hist, t);
      return i < 0 ? null : hist[i].date;
    },
    value: (t) => {
      const u = unitsOn(t);
      return u > 1e-9 ? u * price(t) * rate(currency, t) : 0;
    },
    money,
    capital: capital ?? money,
  };
  if (income.length) {
    track.income = income;
    track.incomeLabel = "Dividend";
  }
  if (demerged || income.length) track.cash = !demerged && sameFlows(cash, track.capital) ? track.capital : cash;
  return track;
}

// ------------------------------------------------------------------ gold

/** Rupees per gram of 24-carat gold on a date: the month-end dollar history scaled to today's price; today's price this month. */
export function goldPriceOn(
  settings: Readonly<Record<string, string>>,
  history: Readonly<Record<string, ReadonlyArray<HistoryPoint>>>,
  fxNowOf: (currency: string) => number,
  rate: (currency: string, date: string) => number,
  today: string,
): (date: string) => number | null {
  const now = goldPricePerGram(settings, fxNowOf);
  const series = history["gold:usd_oz"];
  if (!series || !series.length) return () => now;
  const pct = settingNumber(settings, "gold_premium_pct");
  const premium = pct === null ? 0.06 : pct / 100;
  const model = (d: string): number | null => {
    const usdOz = valueOnOrBefore(series, d) ?? series[0].value;
    const usd = rate("USD", d);
    return usd > 0 ? (usdOz * usd * (1 + premium)) / 31.1034768 : null;
  };
  const { gold_override_per_gram: _override, ...plain } = settings;
  const modelToday = goldPricePerGram(plain, fxNowOf) ?? model(series[series.length - 1].date);
  const scale = now !== null && modelToday ? now / modelToday : null;
  const monthStart = `${today.slice(0, 7)}-01`;
  return (d) => {
    if (d >= monthStart) return now;
    const m = model(d);
    return m !== null && scale !== null ? m * scale : now;
  };
}

// ----------------------------------------------------------------- assets

interface AssetContext {
  asOf: string;
  settings: Readonly<Record<string, string>>;
  rate: (currency: string, date: string) => number;
  fxNowOf: (currency: string) => number;
  goldOn: (date: string) => number | null;
  goldToday: number | null;
  properties: ReadonlyMap<number, PropertyParts> | null;
  tds: ReadonlyMap<number, number[]>;
  /** The purchase date of a property asset, by its id. */
  boughtOn: (assetId: number) => string | null;
}

type Scheme = "ppf" | "epf" | "nps" | "ssy";

function schemeRate(type: Scheme, data: Record<string, unknown>, settings: Readonly<Record<string, string>>): number {
  const own = data.rate;
  if (own !== undefined && own !== null && own !== "") return readNumber(own) / 100;
  const set = settingNumber(settings, `rate_${type}`);
  if (set !== null) return set / 100;
  return DEFAULT_RATES[type] ?? 0.07;
}

/** A balance account drawn back from one known balance: yearly contributions that grow into it. */
export function balanceTrack(
  balance: number,
  on: string,
  contributed: number,
  opened: string | null,
  rate: number,
  asOf: string,
  mode: "smooth" | "fy" = "smooth",
): { value: (date: string) => number; money: CashFlow[] } {
  const start = opened && opened < on ? opened : addMonths(on, -120);
  const n = Math.max(1, Math.floor(yearsBetween(start, on)));
  const dates = Array.from({ length: n }, (_, k) => addMonths(start, 12 * k));
  const yearsTo = dates.map((d) => yearsBetween(d, on));
  let g = rate;
  let each: number;
  if (contributed > 0 && contributed < balance) {
    each = contributed / n;
    const grown = (x: number) => yearsTo.reduce((s, y) => s + each * (1 + x) ** y, 0);
    let lo = -0.5;
    let hi = 1;
    for (let i = 0; i < 80; i++) {
      const mid = (lo + hi) / 2;
      if (grown(mid) < balance) lo = mid;
      else hi = mid;
    }
    g = (lo + hi) / 2;
  } else {
    const factor = yearsTo.reduce((s, y) => s + (1 + g) ** y, 0);
    each = factor > 0 ? balance / factor : 0;
  }
  const days = dates.map(dayNumber);
  const value = (t: string) => {
    // After the typed balance, the growth the portfolio model gives it today: one valuation on every date.
    if (t >= on) return growBalance(balance, on, rate, t, mode);
    const day = dayNumber(t);
    let v = 0;
    for (let k = 0; k < dates.length; k++) if (dates[k] <= t) v += each * (1 + g) ** ((day - days[k]) / 365);
    return v;
  };
  return { value, money: dates.filter((d) => d <= asOf).map((date) => ({ date, amount: each })) };
}

interface Path {
  value: (date: string) => number;
  money: CashFlow[];
  estimated: boolean;
  cash?: CashFlow[];
  /** The flows of money that were income to the family (received positive). */
  income?: CashFlow[];
  incomeInRows?: boolean;
  incomeLabel?: string;
}

/** A path whose income flows are also in its money, taken out with the opposite sign. */
function withIncome(path: Omit<Path, "income">, income: CashFlow[], incomeLabel: string): Path {
  if (!income.length) return path;
  return { ...path, money: [...path.money, ...income.map((f) => ({ date: f.date, amount: -f.amount }))].sort(byDate), income, incomeLabel };
}

const constant = (v: number): Path => ({ value: () => v, money: [], estimated: true });
const str = (v: unknown) => (typeof v === "string" ? v : "");
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
/** A day no typed balance reaches: the schedule's own figure on every date. */
const NEVER = "9999-12-31";

function depositPath(data: Record<string, unknown>, asOf: string): Path | null {
  const terms = depositTerms(data, asOf);
  if (!terms.length || !str(terms[0].start)) return null;
  const closed = data.closed && typeof data.closed === "object" ? str((data.closed as { date?: unknown }).date) : "";
  const bounds = terms.map((t, i) => ({ term: t, from: str(t.start), to: i < terms.length - 1 ? str(terms[i + 1].start) || t.endDate : null }));
  const value = (t: string) => {
    if (closed && t >= closed) return 0;
    if (t < bounds[0].from) return 0;
    let running = bounds[0];
    for (const b of bounds) if (b.from && b.from <= t) running = b;
    // Past its maturity a term's value stands still: one valuation serves every later date. Any
    // other date the track asks once, and remembers itself.
    const maturity = str(running.term.maturity);
    if (!maturity || t <= maturity) return termValueAfterTds(running.term, t, policy);
    let v = atMaturity.get(running.term);
    if (v === undefined) atMaturity.set(running.term, (v = termValueAfterTds(running.term, maturity, policy)));
    return v;
  };
  const atMaturity = new Map<(typeof terms)[number], number>();
  // One policy for every date: the terms keep their worked-out cuts by it.
  const policy = tdsPolicy(data);
  const flows = depositCashFlows(data, asOf);
  if (!closed) flows.pop();
  // The payouts are among those flows, each its own entry: the family's income, not money taken out.
  const income = terms.flatMap((t) => netPayouts(t, t.endDate, policy)).filter((p) => p.amount !== 0);
  const path: Path = { value, money: flows.map((f) => ({ date: f.date, amount: -f.amount })), estimated: false };
  if (income.length) {
    path.income = income.map((p) => ({ date: p.date, amount: p.amount }));
    path.incomeLabel = "Interest";
  }
  return path;
}

function assetPath(asset: AssetRow, data: Record<string, unknown>, ctx: AssetContext): Path | null {
  const { asOf, settings } = ctx;
  switch (asset.type) {
    case "fd":
    case "small_saving":
      return depositPath(data, asOf);
    case "rd": {
      const start = str(data.start);
      if (!start) return null;
      const plan = { installment: readNumber(data.installment), rate: readNumber(data.rate) / 100, start, months: readNumber(data.months) };
      const money: CashFlow[] = [];
      for (let j = 0; j < plan.months; j++) {
        const d = addMonths(start, j);
        if (d > asOf) break;
        money.push({ date: d, amount: plan.installment });
      }
      return { value: (t) => (t < start ? 0 : rdValue(plan, t).value), money, estimated: false };
    }
    case "ppf":
    case "epf":
    case "nps":
    case "ssy": {
      const rate = schemeRate(asset.type, data, settings);
      const opened = str(data.opened) || null;
      const mode = asset.type === "nps" ? "smooth" : "fy";
      const base = (balance: number, on: string, contributed: number) => balanceTrack(balance, on, contributed, opened, rate, asOf, mode);
      if (asset.type === "nps") {
        const t = npsTrack(data, rate, asOf, (p: NpsPoint) => base(p.value, p.date, p.contributed));
        if (t) return { value: t.value, money: t.money, estimated: true };
      }
      const b = base(readNumber(data.balance), str(data.as_of) || asOf, readNumber(data.contributed));
      return { ...b, estimated: true };
    }
    case "savings": {
      const fx = (c: string) => {
        const r = ctx.fxNowOf(c);
        return Number.isFinite(r) ? r : 0;
      };
      const type = ASSET_TYPE_BY_KEY.savings;
      return constant(catalogValue(type, data, { asOf, goldPerGram: ctx.goldToday, rates: {}, fx, currency: asset.currency || "INR" }).value);
    }
    case "real_estate": {
      const parts = ctx.properties?.get(asset.id);
      if (parts && (parts.entries.length || parts.values.length)) {
        const model = propertyModel(data, parts);
        return {
          value: (t) => propertyValueOn(model, t),
          money: propertyMoney(model, asOf),
          cash: propertyCash(model, asOf),
          // Rent less running costs: rent is among the income rows already.
          income: propertyIncome(model, asOf),
          incomeInRows: true,
          incomeLabel: "Rent",
          estimated: true,
        };
      }
      const pct = data.ownership_pct;
      const share = pct === undefined || pct === null || pct === "" ? 1 : readNumber(pct, 100) / 100;
      const bought = readNumber(data.purchase_price) * share;
      const now = readNumber(data.current_value) * share;
      const valuedOn = str(data.valued_on) || asOf;
      const purchase = str(data.purchase_date);
      if (!purchase || purchase >= valuedOn) return constant(now);
      const years = yearsBetween(purchase, valuedOn);
      const g = years > 0 ? (now / Math.max(1, bought)) ** (1 / years) - 1 : 0;
      const value = (t: string) => (t < purchase ? 0 : t >= valuedOn ? now : bought * (1 + g) ** yearsBetween(purchase, t));
      const money = purchase <= asOf ? [{ date: purchase, amount: bought }] : [];
      return { value, money, estimated: true };
    }
    case "gold": {
      const fine = (readNumber(data.grams) * (readNumber(data.karat, 22) || 22)) / 24;
      return { value: (t) => fine * (ctx.goldOn(t) ?? 0), money: [], estimated: true };
    }
    case "sgb": {
      const issue = str(data.issue_date);
      if (!issue) return null;
      const grams = readNumber(data.grams);
      const issuePrice = readNumber(data.issue_price);
      const amount = grams * issuePrice;
      const maturity = addMonths(issue, 96);
      const priceOn = (t: string) => ctx.goldOn(t) ?? ctx.goldToday ?? issuePrice;
      const money: CashFlow[] = [{ date: issue, amount }];
      const interest: CashFlow[] = [];
      const last = maturity < asOf ? maturity : asOf;
      for (let k = 1; k < 400; k++) {
        const d = addMonths(issue, 6 * k);
        if (d > last) break;
        interest.push({ date: d, amount: amount * 0.0125 });
      }
      if (maturity <= asOf) money.push({ date: maturity, amount: -grams * priceOn(maturity) });
      return withIncome({ value: (t) => (t < issue || t >= maturity ? 0 : grams * priceOn(t)), money, estimated: false }, interest, "Interest");
    }
    case "annuity": {
      const purchase = str(data.purchase_date);
      const first = str(data.start);
      if (!purchase || !first) return null;
      const price = readNumber(data.purchase_price);
      const pension = readNumber(data.pension);
      const end = str(data.end);
      const refund = data.refund !== "no";
      const money: CashFlow[] = [{ date: purchase, amount: price }];
      const paid = scheduleDates(first, str(data.frequency) || "monthly", end && end < asOf ? end : asOf).map((date) => ({ date, amount: pension }));
      if (refund && end && end <= asOf) money.push({ date: end, amount: -price });
      return withIncome({ value: (t) => (refund && t >= purchase && !(end && t >= end) ? price : 0), money, estimated: false }, pension !== 0 ? paid : [], "Pension");
    }
    case "apy": {
      const start = str(data.start);
      const count = apyStatus(data, asOf).count;
      const contribution = readNumber(data.contribution);
      const money = start
        ? scheduleDates(start, str(data.frequency) || "monthly", asOf)
            .slice(0, count)
            .map((date) => ({ date, amount: contribution }))
        : [];
      return { value: (t) => apyStatus(data, t).paid, money, estimated: false };
    }
    case "bond": {
      const issue = str(data.issue_date);
      const current = bondStatus(data, asOf).value;
      if (!issue) return constant(current);
      const units = readNumber(data.units) || 1;
      const face = readNumber(data.face_value) * units;
      const invested = data.invested !== undefined && data.invested !== null && data.invested !== "" ? readNumber(data.invested) : face;
      const maturity = str(data.maturity);
      const past = !!maturity && maturity <= asOf;
      const frequency = str(data.coupon_freq) || "yearly";
      const { market_price: _m, ...bookData } = data;
      const money: CashFlow[] = [{ date: issue, amount: invested }];
      const coupons: CashFlow[] = [];
      if (frequency !== "cumulative") {
        const coupon = (face * (readNumber(data.coupon) / 100) * stepMonths(frequency)) / 12;
        const end = maturity && maturity < asOf ? maturity : asOf;
        if (coupon !== 0) for (const d of scheduleDates(issue, frequency, end).slice(1)) coupons.push({ date: d, amount: coupon });
      }
      if (past) money.push({ date: maturity, amount: -face });
      const value = (t: string) => {
        if (t < issue || (past && t >= maturity)) return 0;
        if (t >= asOf) return current;
        return bondStatus(bookData, t).value;
      };
      return withIncome({ value, money: money.sort(byDate), estimated: false }, coupons, "Interest");
    }
    case "life":
    case "other_asset": {
      const type = ASSET_TYPE_BY_KEY[asset.type];
      return constant(catalogValue(type, data, { asOf, goldPerGram: ctx.goldToday, rates: {}, fx: () => 1 }).value);
    }
    case "loan": {
      const plan = loanPlan(data);
      if (!plan) return null;
      const first = plan.payouts[0];
      // A loan counts from the day it was taken: without its own disbursal date, a property's loan was
      // taken when the property was bought, so the two enter net worth together.
      const own = str(data.disbursed_on) || list(data.disbursals).length > 0;
      const propertyId = readNumber(data.property_id);
      const bought = !own && propertyId > 0 ? ctx.boughtOn(propertyId) : null;
      const taken = bought && bought < first.date ? bought : first.date;
      // The schedule alone: a typed outstanding replaces it from today, as a correction (see endOnModel).
      const value = (t: string) => (t < taken ? 0 : t < first.date ? first.amount : outstandingOn(data, t, NEVER));
      const money = plan.payouts.filter((p) => p.date <= asOf).map((p, i) => ({ date: i === 0 ? taken : p.date, amount: p.amount }));
      return { value, money, estimated: false };
    }
    default:
      return null;
  }
}

function assetTrack(asset: AssetRow, ctx: AssetContext): Track | null {
  const type = ASSET_TYPE_BY_KEY[asset.type];
  if (!type) return null;
  const data = normalisedData(asset, ctx.tds);
  const closedInfo = data.closed && typeof data.closed === "object" ? (data.closed as { date?: unknown; amount?: unknown }) : null;
  const closedFlag = asset.is_closed === true || Number(asset.is_closed) === 1;
  const selfClosing = asset.type === "fd" || asset.type === "small_saving";
  const closedOn = !selfClosing && closedInfo ? str(closedInfo.date) : "";
  if (closedFlag && !selfClosing && !closedOn) return null;
  let path: Path | null;
  try {
    path = assetPath(asset, data, ctx);
  } catch {
    path = null;
  }
  if (!path) return null;
  if (!type.liability && path.money.length === 0) path = appearing(path, firstSeen(asset, data, ctx.asOf));

  // Foreign holdings at the rate of each date; savings convert by themselves.
  const currency = asset.currency || "INR";
  const foreign = currency !== "INR" && asset.type !== "savings";
  const convert = (flows: ReadonlyArray<CashFlow>) =>
    foreign ? flows.map((f) => ({ date: f.date, amount: f.amount * ctx.rate(currency, f.date) })) : [...flows];
  const baseValue = path.value;
  let value = foreign ? (t: string) => baseValue(t) * ctx.rate(currency, t) : baseValue;
  let money = convert(path.money).sort(byDate);
  let cash = path.cash ? convert(path.cash).sort(byDate) : undefined;
  let income = path.income ? convert(path.income).sort(byDate) : undefined;

  if (closedOn) {
    const open = value;
    value = (t) => (t >= closedOn ? 0 : open(t));
    money = money.filter((f) => f.date <= closedOn);
    income = income?.filter((f) => f.date <= closedOn);
    // A property's own ledger carries its sale already.
    if (!type.liability && !path.cash) {
      const sale = readNumber(closedInfo!.amount) * (foreign ? ctx.rate(currency, closedOn) : 1);
      if (sale !== 0) money.push({ date: closedOn, amount: -sale });
    }
    cash = cash?.filter((f) => f.date <= closedOn);
  }
  if (!cash && income?.length) cash = withoutIncome(money, income);
  if (!cash && (closedOn || asset.type === "real_estate")) cash = money;

  const track: Track = {
    key: `a${asset.id}`,
    label: asset.name,
    bucket: type.bucket,
    memberId: asset.member_id,
    estimated: path.estimated,
    liability: !!type.liability,
    priceDate: null,
    value: memoDates(value),
    money,
    capital: money,
  };
  if (cash) track.cash = cash;
  if (income?.length) track.income = income;
  if (path.incomeInRows) track.incomeInRows = true;
  if (income?.length && path.incomeLabel) track.incomeLabel = path.incomeLabel;
  return track;
}

/** Money without the entries that were income (each income flow is one entry of the money, opposite in sign). */
function withoutIncome(money: ReadonlyArray<CashFlow>, income: ReadonlyArray<CashFlow>): CashFlow[] {
  const left = new Map<string, number>();
  const keyOf = (date: string, amount: number) => `${date}|${Math.round(amount * 100)}`;
  for (const f of income) {
    const k = keyOf(f.date, -f.amount);
    left.set(k, (left.get(k) ?? 0) + 1);
  }
  return money.filter((f) => {
    const k = keyOf(f.date, f.amount);
    const n = left.get(k) ?? 0;
    if (n === 0) return true;
    left.set(k, n - 1);
    return false;
  });
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;

/** When a holding with no money of its own first stood in the ledger: the earliest of its entry and the dates typed for it. */
function firstSeen(asset: AssetRow, data: Record<string, unknown>, asOf: string): string {
  const dates = [str(asset.created_at).slice(0, 10), str(data.as_of), str(data.purchase_date)].filter((d) => DAY.test(d));
  const first = dates.length ? dates.reduce((x, y) => (y < x ? y : x)) : asOf;
  return first < asOf ? first : asOf;
}

/**
 * A balance that appears without money (a bank balance, gold, a policy's value) was put in when it
 * first appears: before that it is not there, and its first value is money put in, never growth.
 */
function appearing(path: Path, on: string): Path {
  const own = path.value;
  const value = (t: string) => (t < on ? 0 : own(t));
  const first = own(on);
  return { ...path, value, money: Number.isFinite(first) && first !== 0 ? [{ date: on, amount: first }] : [] };
}

// Every track is asked for the same dates: each date is numbered once for all of them, and a track
// remembers one number per date it was asked for (an entry of a map per track and date would take
// tens of times the memory). A new numbering leaves each track's values to be worked out again.
interface DateNumbering {
  readonly of: Map<string, number>;
}
const MAX_NUMBERED_DATES = 50_000;
let numbering: DateNumbering = { of: new Map() };
keptFromLedger(() => (numbering = { of: new Map() }));

function dateNumber(d: string): number {
  let n = numbering.of.get(d);
  if (n === undefined) {
    if (numbering.of.size >= MAX_NUMBERED_DATES) numbering = { of: new Map() };
    n = numbering.of.size;
    numbering.of.set(d, n);
  }
  return n;
}

const NONE = new Float64Array(0);

/** A track's remembered values by date; NaN where none is. */
class DateValues {
  private numbering = numbering;
  private values = NONE;
  /** Figures set from elsewhere, which the track's own valuation cannot work out again. */
  fixed: Map<string, number> | null = null;

  private slot(d: string): number {
    const n = dateNumber(d);
    if (this.numbering !== numbering) {
      this.numbering = numbering;
      this.values = NONE;
    }
    return n;
  }

  get(d: string): number {
    const n = this.slot(d);
    return n < this.values.length ? this.values[n] : NaN;
  }

  set(d: string, v: number): void {
    const n = this.slot(d);
    if (n >= this.values.length) {
      const grown = new Float64Array(Math.max(n + 1, this.values.length * 2, 16)).fill(NaN);
      grown.set(this.values);
      this.values = grown;
    }
    this.values[n] = v;
  }

  fix(d: string, v: number): void {
    (this.fixed ??= new Map()).set(d, v);
    this.set(d, v);
  }
}

// The remembered values of each track's valuation, so a figure fixed from elsewhere can be set among them.
const memos = new WeakMap<(date: string) => number, DateValues>();

/** Tables ask each track for the same month ends again and again. */
function memoDates(fn: (date: string) => number): (date: string) => number {
  const memo = new DateValues();
  const value = (d: string) => {
    let v = memo.get(d);
    if (v !== v) {
      v = memo.fixed?.get(d) ?? fn(d);
      if (!Number.isFinite(v)) v = 0;
      memo.set(d, v);
    }
    return v;
  };
  memos.set(value, memo);
  return value;
}

// ---------------------------------------------------------------- tracks

// Tracks per ledger read: every screen of the same read and view draws from one set, and a revisit
// finds the values already worked out.
const builtTracks = new WeakMap<LedgerSnapshot, Array<{ parts: unknown[]; tracks: Track[] }>>();

/** One track per holding and asset of the view. */
export function growthTracks(
  snapshot: LedgerSnapshot,
  history: Readonly<Record<string, ReadonlyArray<HistoryPoint>>>,
  memberId: number | null,
  asOf: string = todayIso(),
  properties: ReadonlyMap<number, PropertyParts> | null = null,
): Track[] {
  const parts = trackParts(snapshot, history, memberId, asOf, properties);
  return builtFor(snapshot, parts) ?? keepTracks(snapshot, parts, runSteps(trackSteps(snapshot, history, memberId, asOf, properties)));
}

/** The same tracks as `growthTracks`, built in slices that hand the window back between holdings. */
export async function growthTracksInSlices(
  snapshot: LedgerSnapshot,
  history: Readonly<Record<string, ReadonlyArray<HistoryPoint>>>,
  memberId: number | null,
  asOf: string = todayIso(),
  properties: ReadonlyMap<number, PropertyParts> | null = null,
  warm: (track: Track) => void = () => undefined,
): Promise<Track[]> {
  const parts = trackParts(snapshot, history, memberId, asOf, properties);
  const have = builtFor(snapshot, parts);
  if (have) return have;
  const tracks = await runInSlices(trackSteps(snapshot, history, memberId, asOf, properties));
  // Handed over with the dates the first screen draws worked out; the older years' ends, which
  // only the yearly tables ask for, follow once that screen has had the time to be drawn.
  await runInSlices(valueSteps(tracks, drawnFirst(asOf), warm));
  // Another caller may have built them meanwhile: every screen keeps one set.
  const kept = builtFor(snapshot, parts);
  if (kept) return kept;
  valueLater(tracks, askedLater(asOf));
  return keepTracks(snapshot, parts, tracks);
}

/** How long after the tracks are handed over the rest of the dates screens ask first are worked out. */
const LATER_VALUES_MS = 1_500;

// The later values waiting or under way, called off by a lock: nothing of a locked ledger is worked on.
const laterTimers = new Set<ReturnType<typeof setTimeout>>();
let lockedTimes = 0;
keptFromLedger(() => {
  lockedTimes += 1;
  for (const timer of laterTimers) clearTimeout(timer);
  laterTimers.clear();
});

function valueLater(tracks: ReadonlyArray<Track>, dates: ReadonlyArray<string>): void {
  const locks = lockedTimes;
  const timer = setTimeout(() => {
    laterTimers.delete(timer);
    void runInSlices(untilLocked(valueSteps(tracks, dates), locks));
  }, LATER_VALUES_MS);
  laterTimers.add(timer);
}

function* untilLocked(steps: Steps<void>, locks: number): Steps<void> {
  while (lockedTimes === locks && !steps.next().done) yield;
}

/** The ends of the financial and calendar years from `from` to `asOf`'s, before `asOf`. */
function yearEnds(asOf: string, from: number): string[] {
  const ends: string[] = [];
  for (let y = from; y <= Number(asOf.slice(0, 4)); y++) for (const d of [`${y}-03-31`, `${y}-12-31`]) if (d < asOf) ends.push(d);
  return ends;
}

/**
 * The dates the Overview asks every track for: month ends of the last three years (its chart of
 * wealth), the ends of the last six financial and calendar years (growth by year), the month's
 * and the year's starts, yesterday and today.
 */
export function drawnFirst(asOf: string): string[] {
  const dates = new Set<string>([asOf, addDays(asOf, -1)]);
  for (let i = 0; i <= 37; i++) dates.add(addDays(`${addMonths(`${asOf.slice(0, 7)}-01`, -i).slice(0, 7)}-01`, -1));
  for (const d of yearEnds(asOf, Number(asOf.slice(0, 4)) - 6)) dates.add(d);
  return [...dates];
}

/** The dates of `askedFirst` that `drawnFirst` leaves out: the ends of the older years. */
function askedLater(asOf: string): string[] {
  const first = new Set(drawnFirst(asOf));
  return yearEnds(asOf, Number(asOf.slice(0, 4)) - 16).filter((d) => !first.has(d));
}

/**
 * The dates the screens ask every track for first: those of `drawnFirst` and the ends of the
 * last fifteen financial and calendar years.
 */
export function askedFirst(asOf: string): string[] {
  return [...new Set([...drawnFirst(asOf), ...askedLater(asOf)])];
}

/**
 * Each track's value on the dates, worked out in steps so the tables that follow find them
 * remembered; `warm` readies whatever else those tables will ask of a track.
 */
export function* valueSteps(tracks: ReadonlyArray<Track>, dates: ReadonlyArray<string>, warm: (track: Track) => void = () => undefined): Steps<void> {
  for (const track of tracks) {
    try {
      // A deposit's or a loan's value on a date can take a while: a track's dates are split into steps too.
      for (let i = 0; i < dates.length; i++) {
        track.value(dates[i]);
        if (i % DATES_A_STEP === DATES_A_STEP - 1) yield;
      }
      warm(track);
    } catch {
      // Left to the screen that asks, where it fails as it always would.
    }
    yield;
  }
}

const DATES_A_STEP = 16;

function trackParts(
  snapshot: LedgerSnapshot,
  history: Readonly<Record<string, ReadonlyArray<HistoryPoint>>>,
  memberId: number | null,
  asOf: string,
  properties: ReadonlyMap<number, PropertyParts> | null,
): unknown[] {
  return [history, Object.keys(history).length, properties, properties?.size, memberId, asOf, ...snapshotParts(snapshot)];
}

function builtFor(snapshot: LedgerSnapshot, parts: unknown[]): Track[] | null {
  return builtTracks.get(snapshot)?.find((b) => sameParts(b.parts, parts))?.tracks ?? null;
}

function keepTracks(snapshot: LedgerSnapshot, parts: unknown[], tracks: Track[]): Track[] {
  // A read changed in place leaves nothing of its old tracks behind.
  const same = (builtTracks.get(snapshot) ?? []).filter((b) => sameParts(b.parts.slice(6), parts.slice(6)));
  if (same.length >= 8) same.shift();
  same.push({ parts, tracks });
  builtTracks.set(snapshot, same);
  return tracks;
}

function* trackSteps(
  snapshot: LedgerSnapshot,
  history: Readonly<Record<string, ReadonlyArray<HistoryPoint>>>,
  memberId: number | null,
  asOf: string,
  properties: ReadonlyMap<number, PropertyParts> | null,
): Steps<Track[]> {
  const view = inView(memberId);
  const fxNowOf = fxNow(snapshot.fx);
  const rawRate = historyRate(snapshot, history);
  const memo = new Map<string, number>();
  const rate = (c: string, d: string) => {
    if (c === "INR") return 1;
    const k = `${c}|${d}`;
    let r = memo.get(k);
    if (r === undefined) memo.set(k, (r = rawRate(c, d)));
    return r;
  };
  const goldToday = goldPricePerGram(snapshot.settings, fxNowOf);
  const propertyRows = new Map(snapshot.assets.filter((a) => a.type === "real_estate").map((a) => [a.id, a]));
  const tds = yield* tdsYearSteps(snapshot, asOf);
  const ctx: AssetContext = {
    asOf,
    settings: snapshot.settings,
    rate,
    fxNowOf,
    goldOn: goldPriceOn(snapshot.settings, history, fxNowOf, rate, asOf),
    goldToday,
    properties,
    tds,
    boughtOn: (id) => {
      const property = propertyRows.get(id);
      return property ? str(readJsonObject(property.data).purchase_date) || null : null;
    },
  };

  const instruments = new Map(snapshot.instruments.map((i) => [i.id, i]));
  const latest = new Map<number, { date: string; close: number }>();
  for (const p of snapshot.prices) {
    const have = latest.get(p.instrument_id);
    if (!have || p.date > have.date) latest.set(p.instrument_id, { date: p.date, close: p.close });
  }
  const tracks: Track[] = [];
  const txnsInView = memberId === null ? snapshot.txns : snapshot.txns.filter(view);
  yield;
  const groups = yield* groupSteps(txnsInView);
  for (const [, txns] of groups) {
    yield;
    const instrument = instruments.get(txns[0].instrument_id);
    if (!instrument) continue;
    const track = marketTrack(instrument, txns[0].member_id, txns, latest.get(instrument.id) ?? null, history[`i:${instrument.id}`], rate);
    track.value = memoDates(track.value);
    tracks.push(track);
  }
  for (const asset of snapshot.assets) {
    if (!view(asset)) continue;
    yield;
    const track = assetTrack(asset, ctx);
    if (track) tracks.push(track);
  }
  yield* endOnModel(tracks, buildPortfolio(snapshot, memberId, asOf), asOf);
  return tracks;
}

/**
 * A holding is worth one amount today on every screen: the portfolio model's. Each track
 * ends on it, however its own estimate of the past arrives there.
 */
function* endOnModel(tracks: Track[], model: PortfolioModel, asOf: string): Steps<void> {
  const today = new Map<string, number>();
  for (const p of model.positions) today.set(p.key, p.value);
  for (const r of model.manual) today.set(`a${r.asset.id}`, r.value);
  for (const track of tracks) {
    const v = today.get(track.key);
    if (v === undefined) continue;
    const own = track.value;
    // Where an asset's figure today is not where its own valuation arrives (a typed outstanding against
    // the schedule), the difference is a correction made today: never money paid or growth earned. A
    // security's today is its latest price, a market move like any other.
    const asset = track.key.startsWith("a");
    const gap = asset ? v - own(asOf) : 0;
    if (Number.isFinite(gap) && Math.abs(gap) >= 0.5) track.adjust = [...(track.adjust ?? []), { date: asOf, amount: gap }];
    // Set among the remembered values rather than asked first on every call: tables ask millions of times.
    const memo = memos.get(own);
    // NaN marks a date not yet worked out: a figure that is not a number is answered apart.
    if (memo && !Number.isNaN(v)) memo.fix(asOf, v);
    else track.value = (t) => (t === asOf ? v : own(t));
    // An asset valued today can take as long as a holding's whole track.
    if (asset) yield;
  }
}

/** The asset classes left out of the growth report (`growth_exclude`). */
export function excludedClasses(settings: Readonly<Record<string, string>>): string[] {
  return (settings.growth_exclude ?? "")
    .split(",")
    .map((s) => s.trim())
    .filter(Boolean);
}

// ---------------------------------------------------------------- tables

export interface YearRow extends PeriodReturn {
  year: number;
  label: string;
  a: string;
  b: string;
  partial: boolean;
}

export interface YearRowWithDebt extends YearRow {
  owedStart: number;
  owedEnd: number;
  borrowed: number;
  repaid: number;
  nwStart: number;
  nwEnd: number;
  saved: number;
  /** Corrections' effect on net worth (typed balances against worked-out ones): nwEnd = nwStart + saved + growth + corrected. */
  corrected: number;
}

export type Basis = "fy" | "calendar";

function firstMoneyDate(tracks: ReadonlyArray<Track>): string | null {
  let first: string | null = null;
  for (const t of tracks) for (const m of t.money) if (first === null || m.date < first) first = m.date;
  return first;
}

export type YearSpan = Pick<YearRow, "year" | "label" | "a" | "b" | "partial">;

/** The years of `yearRows`: from the first money (at most `years` back) to the current one, each from its eve to its end or today. */
export function yearSpans(tracks: ReadonlyArray<Track>, basis: Basis, today: string = todayIso(), years = 15): YearSpan[] {
  const yearOf = (d: string) => (basis === "fy" ? fyOf(d) : Number(d.slice(0, 4)));
  const current = yearOf(today);
  const from = Math.max(yearOf(firstMoneyDate(tracks) ?? today), current - (years - 1));
  const spans: YearSpan[] = [];
  for (let y = from; y <= current; y++) {
    const a = basis === "fy" ? `${y}-03-31` : `${y - 1}-12-31`;
    const end = basis === "fy" ? `${y + 1}-03-31` : `${y}-12-31`;
    const b = end < today ? end : today;
    spans.push({ year: y, label: basis === "fy" ? fyLabel(y) : String(y), a, b, partial: b < end });
  }
  return spans;
}

/** One row per financial or calendar year, from the first money (at most `years` back) to the current one. */
export function yearRows(tracks: ReadonlyArray<Track>, basis: Basis, today: string = todayIso(), years = 15): YearRow[] {
  return yearSpans(tracks, basis, today, years).map((span) => yearRow(tracks, span));
}

/** The row of `yearRows` for one of its spans. */
export function yearRow(tracks: ReadonlyArray<Track>, span: YearSpan): YearRow {
  return { ...span, ...periodReturn(tracks, span.a, span.b) };
}

/** Year rows with what was owed, borrowed and repaid, and the net worth at each end. */
export function withLiabilities(rows: ReadonlyArray<YearRow>, liabilities: ReadonlyArray<Track>): YearRowWithDebt[] {
  return rows.map((row) => {
    const books = periodBooks([], liabilities, row.a, row.b);
    const l = books.loans;
    return {
      ...row,
      owedStart: l.start,
      owedEnd: l.end,
      borrowed: books.borrowed,
      repaid: books.repaid,
      nwStart: row.start - l.start,
      nwEnd: row.end - l.end,
      saved: row.netIn - books.borrowed + books.repaid,
      corrected: row.adjusted - l.adjusted,
    };
  });
}

export interface MonthRow {
  key: string;
  a: string;
  b: string;
  partial: boolean;
  nwStart: number;
  nwEnd: number;
  change: number;
  earned: number;
  ret: number | null;
  added: number;
  withdrawn: number;
  borrowed: number;
  repaid: number;
  newMoney: number;
  fromIncome: number;
  notFromIncome: number;
  /** Corrections' effect on net worth: change = earned + newMoney + corrected. */
  corrected: number;
  stale: string[];
}

/** The last `months` months up to the current one, oldest first. */
export function lastMonths(months: number, today: string): string[] {
  const first = `${today.slice(0, 7)}-01`;
  return Array.from({ length: months }, (_, i) => addMonths(first, i - months + 1).slice(0, 7));
}

/**
 * Month by month up to the current one: net worth, what was earned, new
 * money and how much of it came out of income.
 */
export function monthRows(
  tracks: ReadonlyArray<Track>,
  liabilities: ReadonlyArray<Track>,
  months: number,
  today: string = todayIso(),
  incomeByMonth?: ReadonlyMap<string, number> | null,
): MonthRow[] {
  return lastMonths(months, today).map((key) => monthRow(tracks, liabilities, key, today, incomeByMonth));
}

/** The row of `monthRows` for one month (a "YYYY-MM" key up to the current one). */
export function monthRow(
  tracks: ReadonlyArray<Track>,
  liabilities: ReadonlyArray<Track>,
  key: string,
  today: string = todayIso(),
  incomeByMonth?: ReadonlyMap<string, number> | null,
): MonthRow {
  const end = monthEnd(key);
  const a = addDays(`${key}-01`, -1);
  const b = end < today ? end : today;
  const books = periodBooks(tracks, liabilities, a, b);
  const r = books.assets;
  const { borrowed, repaid, newMoney } = books;
  const income = incomeByMonth?.get(key);
  const fromIncome = income !== undefined ? fromIncomeOf(newMoney, income) : 0;
  const stale: string[] = [];
  for (const t of tracks) {
    if (!t.priceDate || !(t.value(b) > 0)) continue;
    const old = [a, b].some((d) => {
      if (d >= today) return false;
      const used = t.priceDate!(d);
      return used !== null && daysBetween(used, d) > 10;
    });
    if (old) stale.push(t.label);
  }
  const { nwStart, nwEnd } = books;
  return {
    key,
    a,
    b,
    partial: b < end,
    nwStart,
    nwEnd,
    change: nwEnd - nwStart,
    earned: r.growth,
    ret: r.ret,
    added: r.added,
    withdrawn: r.withdrawn,
    borrowed,
    repaid,
    newMoney,
    fromIncome,
    notFromIncome: newMoney - fromIncome,
    corrected: books.adjusted,
    stale,
  };
}

export interface SeriesPoint {
  date: string;
  assets: number;
  liabilities: number;
  invested: number;
}

/** The dates of `monthlySeries`: month ends from `from`'s month to `to` (at most 400, the last one `to` itself). */
export function seriesDates(from: string, to: string): string[] {
  const dates: string[] = [];
  for (let i = 0; i < 400; i++) {
    const d = monthEnd(addMonths(`${from.slice(0, 7)}-01`, i).slice(0, 7));
    if (d >= to) {
      dates.push(to);
      break;
    }
    dates.push(d);
  }
  return dates;
}

/** The first position in dates (in order) on or after the date; the length when there is none. */
function firstOnOrAfter(dates: ReadonlyArray<string>, date: string): number {
  let lo = 0;
  let hi = dates.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (dates[mid] < date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Month ends from `from`'s month to `to` (at most 400 points, the last one `to` itself). */
export function monthlySeries(tracks: ReadonlyArray<Track>, from: string, to: string): SeriesPoint[] {
  const dates = seriesDates(from, to);
  const owned = tracks.filter((t) => !t.liability);
  const owed = tracks.filter((t) => t.liability);
  // The money put in up to the first point is in its value; each later flow counts from the first
  // point on or after its date. Summed per point rather than sorting every flow of the family.
  const putIn = new Array<number>(dates.length).fill(0);
  for (const t of owned) {
    for (const f of t.money) {
      if (f.date <= dates[0]) continue;
      const i = firstOnOrAfter(dates, f.date);
      if (i < dates.length) putIn[i] += f.amount;
    }
  }
  let invested = 0;
  return dates.map((date, i) => {
    const assets = owned.reduce((s, t) => s + t.value(date), 0);
    invested = i === 0 ? assets : invested + putIn[i];
    return { date, assets, liabilities: owed.reduce((s, t) => s + t.value(date), 0), invested };
  });
}

/** XIRR of the tracks' money to a date (investor's sign) and their value on it. */
export function tracksXirr(tracks: ReadonlyArray<Track>, date: string): number | null {
  return runSteps(tracksXirrSteps(tracks, date));
}

/** `tracksXirr` as steps, one per track. */
export function* tracksXirrSteps(tracks: ReadonlyArray<Track>, date: string): Steps<number | null> {
  // Summed by date as they are read: a family's tracks hold tens of thousands of flows.
  const sums = new Map<string, number>();
  let value = 0;
  for (const t of tracks) {
    for (const m of t.money) if (m.date <= date) sums.set(m.date, (sums.get(m.date) ?? 0) - m.amount);
    value += t.value(date);
    yield;
  }
  if (value > 0) sums.set(date, (sums.get(date) ?? 0) + value);
  return xirr(Array.from(sums, ([day, amount]) => ({ date: day, amount })));
}
