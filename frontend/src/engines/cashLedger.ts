/**
 * The monthly cash-flow ledger: where the family's money went, month by
 * month. Income received, money put into investments (regular instalments
 * apart from lump sums), money taken out, loan interest and principal,
 * insurance premiums, loans drawn, and what must have been spent, worked
 * out as the remainder since the ledger never records spending. Past
 * months come from the growth tracks' money and the income rows; later
 * months are projected from income, SIP plans, loan schedules and
 * premiums. A simpler projection lists the next twelve months of
 * scheduled money in and out.
 */
import { ASSET_TYPE_BY_KEY, normalizeSmallSaving, readNumber } from "./catalog";
import { addDays, addMonths } from "./dates";
import { depositNetPayouts, depositTerms, maturityValueAfterTds } from "./deposits";
import { amountInMonth, amountOn, incomeByMonth, occurrences, type Income } from "./income";
import { loanCharges } from "./loans/cost";
import { loanChargeKinds } from "./loans/kinds";
import { loanSchedule } from "./loans/schedule";
import { instalmentAmount, instalmentDates, type SipPlan } from "./sips";
import { readMoneyDays, type CashFlow } from "./xirr";
import { fromIncomeOf, periodBooks } from "./books";
import type { Track } from "./growth";
import { keptFromLedger } from "./ledgerCaches";
import { runSteps, type Steps } from "./slices";

// ------------------------------------------------------------------ types

export type ItemKind = "income" | "salary" | "sip" | "lump" | "out" | "emi" | "loan" | "premium";

export interface LedgerItem {
  label: string;
  amount: number;
  kind: ItemKind;
  date: string;
}

/** The money of a month or a period, by where it came from and went. */
export interface LedgerAmounts {
  income: number;
  takenOut: number;
  sip: number;
  lump: number;
  emiInterest: number;
  emiPrincipal: number;
  premiums: number;
  loanTaken: number;
  spent: number;
  fromOther: number;
  saved: number;
  /** The part of the new money (the family's books: put in − taken out − borrowed + repaid) that income paid for. */
  fromIncome: number;
}

export interface LedgerMonth extends LedgerAmounts {
  key: string;
  a: string;
  b: string;
  growth: number | null;
  /** Corrections' effect on net worth (typed balances against worked-out ones); 0 for projected months. */
  corrected: number;
  projected: boolean;
  partial: boolean;
  items: LedgerItem[];
  incomeItems: LedgerItem[];
}

/** A holding the ledger reads schedules from: loans and insurance. */
export interface CashHolding {
  id: number;
  type: string;
  name: string;
  data: Record<string, unknown>;
}

export interface CashSip {
  /** The holding key of the matching position track. */
  key: string;
  label: string;
  plan: SipPlan;
}

export interface CashLedgerInput {
  tracks: ReadonlyArray<Track>;
  incomes: ReadonlyArray<Income>;
  holdings: ReadonlyArray<CashHolding>;
  months: ReadonlyArray<string>;
  asOf: string;
  payroll?: ReadonlySet<string>;
  sips?: ReadonlyArray<CashSip>;
}

// ------------------------------------------------------------- months

const monthOf = (date: string) => date.slice(0, 7);
const shiftMonth = (month: string, n: number) => addMonths(`${month}-01`, n).slice(0, 7);
const lastDay = (month: string) => addDays(addMonths(`${month}-01`, 1), -1);

/** The twelve months of a financial year (from April) or a calendar year. */
export function yearMonths(year: number, basis: "fy" | "calendar"): string[] {
  const first = basis === "fy" ? `${year}-04-01` : `${year}-01-01`;
  return Array.from({ length: 12 }, (_, i) => addMonths(first, i).slice(0, 7));
}

// ------------------------------------------------------ flows of a track

/** A track's cash flows (else its money) summed per date, near-zero dates dropped; never to be changed. */
export function trackCashFlows(track: Pick<Track, "money" | "cash">): ReadonlyArray<CashFlow> {
  const source = track.cash ?? track.money;
  // Most lists come in date order: one pass sums each date's run, in the same order as below. A
  // list with a date at most once and nothing near zero is its own sum, and is not copied: a large
  // ledger's tracks hold a flow per transaction.
  if (source.every((f, i) => i === 0 || source[i - 1].date < f.date) && source.every((f) => Math.abs(f.amount) > 0.005)) return source;
  if (source.every((f, i) => i === 0 || source[i - 1].date <= f.date)) {
    const out: CashFlow[] = [];
    for (let i = 0; i < source.length; ) {
      const date = source[i].date;
      let amount = 0;
      while (i < source.length && source[i].date === date) amount += source[i++].amount;
      if (Math.abs(amount) > 0.005) out.push({ date, amount });
    }
    return out;
  }
  const sums = new Map<string, number>();
  for (const f of source) sums.set(f.date, (sums.get(f.date) ?? 0) + f.amount);
  return [...sums.entries()]
    .filter(([, amount]) => Math.abs(amount) > 0.005)
    .map(([date, amount]) => ({ date, amount }))
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** The first position whose date is on or after the given one (a day or a month), in flows in date order. */
function firstOnOrAfter(flows: ReadonlyArray<CashFlow>, date: string): number {
  let lo = 0;
  let hi = flows.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (flows[mid].date < date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The first position whose date is after the given one, in flows in date order. */
function firstAfter(flows: ReadonlyArray<CashFlow>, date: string): number {
  let lo = 0;
  let hi = flows.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (flows[mid].date <= date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Every month and year of the cash-flow views reads the same tracks: their flows are summed once per money list.
const flowsReads = new WeakMap<ReadonlyArray<CashFlow>, { length: number; flows: ReadonlyArray<CashFlow>; inflowMonths: MonthSet }>();

function flowsRead(track: Pick<Track, "money" | "cash">): { flows: ReadonlyArray<CashFlow>; inflowMonths: MonthSet } {
  const source = track.cash ?? track.money;
  let read = flowsReads.get(source);
  if (!read || read.length !== source.length) {
    const flows = trackCashFlows(track);
    read = { length: source.length, flows, inflowMonths: monthsWithInflows(flows) };
    flowsReads.set(source, read);
  }
  return read;
}

/** A track's flows summed and its money's days counted ahead of the cash-flow tables that will ask for them (kept per money list). */
export function readTrackFlows(track: Pick<Track, "money" | "cash" | "liability">): void {
  if (track.liability) return;
  flowsRead(track);
  readMoneyDays(track.money);
}

/** Months asked about by their "YYYY-MM" key. */
export interface MonthSet {
  has(month: string): boolean;
}

const digitAt = (text: string, i: number) => {
  const d = text.charCodeAt(i) - 48;
  return d >= 0 && d <= 9 ? d : NaN;
};

/** A "YYYY-MM…" text's month counted from year 0; NaN for any other text. Read digit by digit: it runs for every flow of a large ledger. */
function monthIndex(month: string): number {
  if (month.charCodeAt(4) !== 45) return NaN;
  const year = digitAt(month, 0) * 1000 + digitAt(month, 1) * 100 + digitAt(month, 2) * 10 + digitAt(month, 3);
  const m = digitAt(month, 5) * 10 + digitAt(month, 6);
  return m >= 1 && m <= 12 ? year * 12 + m : NaN;
}

/**
 * Months as one mark each from the first to the last: every track of a large ledger keeps the
 * months it was paid into, and a set of month texts per track held as much as the flows did.
 */
class MonthMarks implements MonthSet {
  constructor(
    private readonly first: number,
    private readonly marks: Uint8Array,
  ) {}

  has(month: string): boolean {
    const i = monthIndex(month) - this.first;
    return i >= 0 && i < this.marks.length && this.marks[i] === 1;
  }
}

/** The months with money put in; dates that do not start with a year and month are kept as texts. */
export function monthsWithInflows(flows: ReadonlyArray<CashFlow>): MonthSet {
  let lo = Infinity;
  let hi = -Infinity;
  for (const f of flows) {
    if (!(f.amount > 0)) continue;
    const i = monthIndex(f.date);
    if (!Number.isInteger(i)) return new Set(flows.filter((g) => g.amount > 0).map((g) => monthOf(g.date)));
    if (i < lo) lo = i;
    if (i > hi) hi = i;
  }
  const marks = new Uint8Array(hi >= lo ? hi - lo + 1 : 0);
  for (const f of flows) if (f.amount > 0) marks[monthIndex(f.date) - lo] = 1;
  return new MonthMarks(lo, marks);
}

/** The months around m that tell a regular investment: two before, one before, one after, two after. */
interface Around {
  m: string;
  before2: string;
  before1: string;
  after1: string;
  after2: string;
  /** The month after the last one of the five. */
  after3: string;
}

// Every track asks about the same month: its neighbours are worked out once per month.
function around(m: string): Around {
  return { m, before2: shiftMonth(m, -2), before1: shiftMonth(m, -1), after1: shiftMonth(m, 1), after2: shiftMonth(m, 2), after3: shiftMonth(m, 3) };
}

/** Money went in on both sides of the month, or twice just before or after it. */
function regularAround(months: MonthSet, n: Around): boolean {
  const before1 = months.has(n.before1);
  const after1 = months.has(n.after1);
  return (before1 && months.has(n.before2)) || (before1 && after1) || (after1 && months.has(n.after2));
}

/** The lower median of the money put in over the five months around m, from flows in date order; 0 with none. */
export function typicalInflow(flows: ReadonlyArray<CashFlow>, m: string): number {
  return typicalAround(flows, around(m));
}

function typicalAround(flows: ReadonlyArray<CashFlow>, n: Around): number {
  // A date's month is at least `from` when the date is, and at most `to` when it comes before the month after.
  const amounts: number[] = [];
  const end = firstOnOrAfter(flows, n.after3);
  for (let i = firstOnOrAfter(flows, n.before2); i < end; i++) if (flows[i].amount > 0) amounts.push(flows[i].amount);
  amounts.sort((a, b) => a - b);
  return amounts.length ? amounts[Math.floor((amounts.length - 1) / 2)] : 0;
}

export function median(values: ReadonlyArray<number>): number {
  if (!values.length) return 0;
  const s = [...values].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

// ------------------------------------------------------------ premiums

const PREMIUM_MONTHS: Readonly<Record<string, number>> = { yearly: 12, "half-yearly": 6, quarterly: 3, monthly: 1 };
const str = (v: unknown) => (typeof v === "string" ? v : "");

/** Due dates of an insurance premium from `from` to `to`, in the rhythm of the next due date. */
export function premiumDates(type: string, data: Record<string, unknown>, from: string, to: string): string[] {
  const next = str(data.next_due);
  if (!next) return [];
  const frequency = str(data.frequency);
  const interval = type === "health" ? 12 : frequency === "" ? 12 : PREMIUM_MONTHS[frequency];
  const start = str(data.start);
  const end = str(data.end_date);
  const lo = start && start > from ? start : from;
  const hi = end && end < to ? end : to;
  if (interval === undefined) return next >= lo && next <= hi ? [next] : [];
  // Skip straight to the step before lo rather than walking from 600 steps back.
  const gap = (Number(lo.slice(0, 4)) - Number(next.slice(0, 4))) * 12 + Number(lo.slice(5, 7)) - Number(next.slice(5, 7));
  const out: string[] = [];
  for (let k = Math.max(-600, Math.floor(gap / interval) - 1); ; k++) {
    const d = addMonths(next, k * interval);
    if (d > hi) break;
    if (d >= lo) out.push(d);
  }
  return out;
}

// -------------------------------------------------------- scheduled money

function chargeLabel(kind: string): string {
  return loanChargeKinds.find((k) => k.value === kind)?.label ?? "Loan charge";
}

type Schedules = (data: Record<string, unknown>) => ReturnType<typeof loanSchedule>;

/** Each loan's schedule worked out once for all the months of a ledger, not once a month. */
function scheduleMemo(): Schedules {
  const memo = new Map<Record<string, unknown>, ReturnType<typeof loanSchedule>>();
  return (data) => {
    let rows = memo.get(data);
    if (!rows) memo.set(data, (rows = loanSchedule(data)));
    return rows;
  };
}

/** Loan and premium entries of a month's counted days. */
function scheduledItems(holdings: ReadonlyArray<CashHolding>, first: string, b: string, schedules: Schedules): LedgerItem[] {
  const items: LedgerItem[] = [];
  for (const h of holdings) {
    if (h.type === "loan") {
      for (const r of schedules(h.data)) {
        if (r.date < first || r.date > b || !(r.kind === "emi" || r.kind === "prepayment" || r.kind === "interest")) continue;
        if (r.interest > 0) items.push({ label: `EMI · ${h.name}`, amount: r.interest, kind: "emi", date: r.date });
        if (r.principal > 0) {
          items.push({ label: `${r.kind === "prepayment" ? "Prepayment" : "Principal"} · ${h.name}`, amount: r.principal, kind: "loan", date: r.date });
        }
        if (r.gst && r.gst > 0) items.push({ label: `GST on interest · ${h.name}`, amount: r.gst, kind: "emi", date: r.date });
      }
      for (const c of loanCharges(h.data, b)) {
        if (c.financed || c.date < first) continue;
        items.push({ label: `${chargeLabel(c.kind)} · ${h.name}`, amount: c.amount, kind: "emi", date: c.date });
      }
    } else if (h.type === "term" || h.type === "health" || h.type === "life") {
      const premium = readNumber(h.data.premium);
      if (premium === 0) continue;
      for (const d of premiumDates(h.type, h.data, first, b)) items.push({ label: `Premium · ${h.name}`, amount: premium, kind: "premium", date: d });
    }
  }
  return items;
}

const sumOf = (items: ReadonlyArray<LedgerItem>, kind: ItemKind) => items.filter((i) => i.kind === kind).reduce((s, i) => s + i.amount, 0);

// ---------------------------------------------------------------- ledger

// The cash-flow screens ask for the same months of the same tracks again on every visit. Kept by
// the first track asked for, so they go with the tracks they were worked out from: a track's
// valuation holds on to the ledger read it was built from, and a list of them kept here would
// keep every read since (and, after a lock, the ledger) in the page.
interface KeptLedger {
  input: CashLedgerInput;
  tracks: Track[];
  months: string;
  result: LedgerMonth[];
}
const NO_TRACKS = {};
let ledgers = new WeakMap<object, KeptLedger[]>();
keptFromLedger(() => (ledgers = new WeakMap()));

const sameList = <T>(a: ReadonlyArray<T>, b: ReadonlyArray<T>) => a.length === b.length && a.every((v, i) => v === b[i]);

/** One ledger month per key asked for, in the order given. */
export function cashLedger(input: CashLedgerInput): LedgerMonth[] {
  return runSteps(cashLedgerSteps(input));
}

/** `cashLedger` in steps, a month at a time: a large ledger's year is too long for one. */
export function* cashLedgerSteps(input: CashLedgerInput): Steps<LedgerMonth[]> {
  const months = input.months.join(",");
  const by = input.tracks[0] ?? NO_TRACKS;
  let kept = ledgers.get(by);
  if (!kept) ledgers.set(by, (kept = []));
  const hit = kept.find(
    (l) =>
      l.months === months &&
      l.input.asOf === input.asOf &&
      l.input.incomes === input.incomes &&
      l.input.holdings === input.holdings &&
      l.input.payroll === input.payroll &&
      l.input.sips === input.sips &&
      sameList(l.tracks, input.tracks),
  );
  if (hit) return hit.result;
  const result = yield* workOutLedger(input);
  if (kept.length >= 8) kept.shift();
  kept.push({ input: { ...input }, tracks: [...input.tracks], months, result });
  return result;
}

function* workOutLedger(input: CashLedgerInput, schedules: Schedules = scheduleMemo()): Steps<LedgerMonth[]> {
  const { tracks, incomes, holdings, months, asOf } = input;
  const payroll = input.payroll ?? new Set<string>();
  const sips = input.sips ?? [];
  const now = monthOf(asOf);
  const assets = tracks.filter((t) => !t.liability);
  const owed = tracks.filter((t) => t.liability);
  const flowsOf = new Map<Track, ReadonlyArray<CashFlow>>();
  const inflowMonths = new Map<Track, MonthSet>();
  for (const t of assets) {
    const read = flowsRead(t);
    flowsOf.set(t, read.flows);
    inflowMonths.set(t, read.inflowMonths);
  }
  const plansByKey = new Map<string, CashSip[]>();
  for (const s of sips) {
    const list = plansByKey.get(s.key);
    if (list) list.push(s);
    else plansByKey.set(s.key, [s]);
  }
  const noPlans: CashSip[] = [];
  const plansOf = (key: string) => plansByKey.get(key) ?? noPlans;

  // Regular investments without a plan, guessed once for the months ahead.
  const guesses: Array<{ label: string; amount: number }> = [];
  if (months.some((m) => m > now)) {
    for (const t of assets) {
      if (plansOf(t.key).length) continue;
      const inflow = inflowMonths.get(t)!;
      if (!inflow.has(shiftMonth(now, -1)) || !(inflow.has(now) || inflow.has(shiftMonth(now, -2)))) continue;
      const last = flowsOf
        .get(t)!
        .filter((f) => f.amount > 0)
        .slice(-3)
        .map((f) => f.amount)
        .sort((a, b) => a - b);
      if (last.length) guesses.push({ label: t.label, amount: last[Math.floor(last.length / 2)] });
    }
  }

  const ledgerMonth = (m: string): LedgerMonth => {
    const first = `${m}-01`;
    const end = lastDay(m);
    const projected = m > now;
    const b = m === now && asOf < end ? asOf : end;
    const a = addDays(first, -1);
    const partial = b < end;

    const counted = incomeByMonth(incomes, [m], partial ? asOf : undefined).get(m)!;
    const incomeItems: LedgerItem[] = counted.items.map((i) => ({ label: i.name, amount: i.amount, kind: "income", date: first }));
    let income = counted.total;
    const items = scheduledItems(holdings, first, b, schedules);
    const emiInterest = sumOf(items, "emi");
    const emiPrincipal = sumOf(items, "loan");
    const premiums = sumOf(items, "premium");

    if (projected) {
      for (const g of guesses) items.push({ label: g.label, amount: g.amount, kind: "sip", date: first });
      for (const s of sips) {
        if (s.plan.status !== "active") continue;
        for (const d of instalmentDates(s.plan, first, end)) items.push({ label: s.label, amount: instalmentAmount(s.plan, d), kind: "sip", date: d });
      }
      return {
        key: m,
        a,
        b,
        income,
        takenOut: 0,
        sip: sumOf(items, "sip"),
        lump: 0,
        emiInterest,
        emiPrincipal,
        premiums,
        loanTaken: 0,
        spent: 0,
        fromOther: 0,
        saved: 0,
        fromIncome: 0,
        growth: null,
        corrected: 0,
        projected: true,
        partial: false,
        items: [...items, ...incomeItems],
        incomeItems,
      };
    }

    let sip = 0;
    let lump = 0;
    let takenOut = 0;
    let loanTaken = 0;
    let salaryFunded = 0;
    const near = around(m);
    for (const t of assets) {
      const plans = plansOf(t.key);
      const flows = flowsOf.get(t)!;
      // A track's flows are in date order: only the month's own are read.
      const to = firstAfter(flows, b);
      let regularMonth: boolean | undefined;
      let typical: number | undefined;
      for (let i = firstAfter(flows, a); i < to; i++) {
        const f = flows[i];
        if (f.amount > 0) {
          if (payroll.has(t.key) && incomes.length) {
            salaryFunded += f.amount;
            incomeItems.push({ label: `${t.label} · from salary`, amount: f.amount, kind: "salary", date: f.date });
          }
          let regular: boolean;
          if (plans.length) regular = plans.some((p) => f.amount <= 1.5 * instalmentAmount(p.plan, f.date));
          else {
            regularMonth ??= regularAround(inflowMonths.get(t)!, near);
            regular = regularMonth && f.amount <= 1.5 * (typical ??= typicalAround(flows, near));
          }
          if (regular) sip += f.amount;
          else lump += f.amount;
          items.push({ label: t.label, amount: f.amount, kind: regular ? "sip" : "lump", date: f.date });
        } else {
          takenOut += -f.amount;
          items.push({ label: t.label, amount: -f.amount, kind: "out", date: f.date });
        }
      }
    }
    for (const t of owed) {
      for (const f of t.money) {
        if (f.amount > 0 && f.date > a && f.date <= b) {
          loanTaken += f.amount;
          items.push({ label: `Loan taken · ${t.label}`, amount: f.amount, kind: "loan", date: f.date });
        }
      }
    }
    // Interest, dividends and pensions a holding paid out are income, not money taken out of it.
    let paidOut = 0;
    for (const t of assets) {
      if (!t.income || t.incomeInRows) continue;
      for (const f of t.income) {
        if (!(f.date > a && f.date <= b) || Math.abs(f.amount) < 0.005) continue;
        paidOut += f.amount;
        incomeItems.push({ label: `${t.incomeLabel ?? "Paid out"} · ${t.label}`, amount: f.amount, kind: "income", date: f.date });
      }
    }
    income += salaryFunded + paidOut;
    const counts = partial ? counted.total + paidOut : income;
    const remainder = counts + takenOut + loanTaken - sip - lump - emiInterest - emiPrincipal - premiums;
    const books = periodBooks(assets, owed, a, b);
    const fromOther = Math.max(0, -remainder);
    return {
      key: m,
      a,
      b,
      income,
      takenOut,
      sip,
      lump,
      emiInterest,
      emiPrincipal,
      premiums,
      loanTaken,
      spent: Math.max(0, remainder),
      fromOther,
      saved: sip + lump - takenOut + emiPrincipal,
      fromIncome: fromIncomeOf(books.newMoney, fromOther),
      growth: books.earned,
      corrected: books.adjusted,
      projected: false,
      partial,
      items: [...items, ...incomeItems],
      incomeItems,
    };
  };
  const out: LedgerMonth[] = [];
  for (const m of months) {
    out.push(ledgerMonth(m));
    yield;
  }

  if (!out.some((m) => m.projected)) return out;
  const estimate = yield* spendingEstimate(out, input, schedules);
  for (const m of out) {
    if (!m.projected) continue;
    m.spent = Math.max(0, Math.min(estimate, m.income - m.emiInterest - m.premiums - m.sip - m.emiPrincipal));
    m.saved = m.income - m.spent - m.emiInterest - m.premiums;
  }
  return out;
}

/** What a month usually costs: the median spending of recent complete months with income. */
function* spendingEstimate(ledger: ReadonlyArray<LedgerMonth>, input: CashLedgerInput, schedules: Schedules): Steps<number> {
  const complete = ledger.filter((m) => !m.projected && !m.partial && m.income > 0).slice(-6);
  if (complete.length >= 3) return median(complete.map((m) => m.spent));
  if (!input.incomes.length) return 0;
  const now = monthOf(input.asOf);
  const before = Array.from({ length: 6 }, (_, i) => shiftMonth(now, i - 6));
  const fresh = (yield* workOutLedger({ ...input, months: before, payroll: new Set(), sips: [] }, schedules)).filter((m) => m.income > 0);
  return Math.max(0, median(fresh.map((m) => m.spent)));
}

// --------------------------------------------------------------- summary

export interface LedgerSummary extends LedgerAmounts {
  savedFromIncome: number;
  growth: number;
  savingsRate: number | null;
  projected: { income: number; saved: number; savingsRate: number | null } | null;
}

const AMOUNTS: ReadonlyArray<keyof LedgerAmounts> = ["income", "takenOut", "sip", "lump", "emiInterest", "emiPrincipal", "premiums", "loanTaken", "spent", "fromOther", "saved", "fromIncome"];

export function summarizeLedger(months: ReadonlyArray<LedgerMonth>): LedgerSummary {
  const actual = months.filter((m) => !m.projected);
  const sum = Object.fromEntries(AMOUNTS.map((k) => [k, actual.reduce((s, m) => s + m[k], 0)])) as Record<(typeof AMOUNTS)[number], number>;
  // The same figure the months' books give under "From income": one answer on every screen.
  const savedFromIncome = sum.fromIncome;
  let projected: LedgerSummary["projected"] = null;
  if (months.some((m) => m.projected)) {
    const income = months.reduce((s, m) => s + m.income, 0);
    const saved = months.reduce((s, m) => s + m.saved, 0) - sum.fromOther;
    projected = { income, saved, savingsRate: income > 0 ? saved / income : null };
  }
  return {
    ...sum,
    savedFromIncome,
    growth: actual.reduce((s, m) => s + (m.growth ?? 0), 0),
    savingsRate: sum.income > 0 ? savedFromIncome / sum.income : null,
    projected,
  };
}

/** The current month in four parts and what was left. */
export function thisMonthSplit(m: LedgerMonth): { invested: number; emis: number; premiums: number; spent: number; left: number } {
  const invested = m.sip + m.lump - m.takenOut;
  const emis = m.emiInterest + m.emiPrincipal;
  return { invested, emis, premiums: m.premiums, spent: m.spent, left: m.income - invested - emis - m.premiums - m.spent };
}

export function leftOverText(left: number, format: (amount: number) => string): { amount: string; tail: string } {
  if (Math.abs(left) < 0.5) return { amount: format(0), tail: "left over: income and outgoings matched" };
  if (left > 0) return { amount: format(left), tail: "left over after spending and investing" };
  return { amount: format(-left), tail: "more went out than came in this month" };
}

// ------------------------------------------------------------ projection

export interface ProjectionItem {
  date: string;
  label: string;
  /** Positive in, negative out. */
  amount: number;
  kind: "income" | "in" | "due" | "sip";
}

export interface ProjectionMonth {
  key: string;
  inflow: number;
  outflow: number;
  income: number;
  otherIn: number;
  dues: number;
  sips: number;
  items: ProjectionItem[];
}

export interface ProjectedHolding {
  name: string;
  type: string;
  data: Record<string, unknown>;
  liability?: boolean;
}

const NO_MATURITY_PAYOUT = new Set(["loan", "apy", "annuity", "sgb", "life"]);

/** Scheduled money in and out over the next `count` months; spending left out. */
export function projectCashFlow(
  holdings: ReadonlyArray<ProjectedHolding>,
  asOf: string,
  count = 12,
  { incomes = [], sips = [] }: { incomes?: ReadonlyArray<Income>; sips?: ReadonlyArray<CashSip> } = {},
): ProjectionMonth[] {
  const end = addDays(addMonths(asOf, count), -1);
  const keys = Array.from({ length: count }, (_, i) => shiftMonth(monthOf(asOf), i));
  const items: ProjectionItem[] = [];

  for (const income of incomes) {
    keys.forEach((m, i) => {
      const total =
        i === 0
          ? occurrences(income, lastDay(m))
              .filter((d) => d >= asOf && monthOf(d) === m)
              .reduce((s, d) => s + amountOn(income, d), 0)
          : amountInMonth(income, m);
      if (total > 0) items.push({ date: `${m}-01`, label: income.name, amount: total, kind: "income" });
    });
  }

  for (const s of sips) {
    if (s.plan.status !== "active") continue;
    for (const d of instalmentDates(s.plan, asOf, end)) items.push({ date: d, label: `SIP · ${s.label}`, amount: -instalmentAmount(s.plan, d), kind: "sip" });
  }

  for (const h of holdings) {
    const type = ASSET_TYPE_BY_KEY[h.type];
    if (!type) continue;
    try {
      let from = asOf;
      for (let i = 0; i < 400; i++) {
        const due = type.nextDue(h.data, from);
        if (!due || due.date > end) break;
        const pension = due.label === "Pension";
        items.push({ date: due.date, label: `${due.label} · ${h.name}`, amount: pension ? due.amount : -due.amount, kind: pension ? "in" : "due" });
        from = addDays(due.date, 1);
      }
      if (h.type === "fd" || h.type === "small_saving") {
        const data = h.type === "small_saving" ? normalizeSmallSaving(h.data) : h.data;
        if (data.closed || !str(data.start)) continue;
        const terms = depositTerms(data, asOf);
        const term = terms[terms.length - 1];
        for (const p of depositNetPayouts(data, term, end)) {
          if (p.date >= asOf) items.push({ date: p.date, label: `Interest · ${h.name}`, amount: p.amount, kind: "in" });
        }
        const maturity = str(term.maturity);
        if (maturity && maturity >= asOf && maturity <= end) {
          items.push({ date: maturity, label: `Matures · ${h.name}`, amount: maturityValueAfterTds(data, term), kind: "in" });
        }
      } else if (!h.liability && !type.liability && !NO_MATURITY_PAYOUT.has(h.type)) {
        const maturity = type.maturity(h.data);
        if (maturity && maturity >= asOf && maturity <= end) {
          const value = type.value(h.data, { asOf: maturity, goldPerGram: null, fx: () => 1, rates: {} }).value;
          items.push({ date: maturity, label: `Matures · ${h.name}`, amount: value, kind: "in" });
        }
      }
    } catch {
      // A holding whose data the engines cannot read adds nothing.
    }
  }

  return keys.map((key) => {
    const mine = items
      .filter((i) => monthOf(i.date) === key)
      .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.amount - b.amount));
    const total = (kind: ProjectionItem["kind"]) => mine.filter((i) => i.kind === kind).reduce((s, i) => s + Math.abs(i.amount), 0);
    const income = total("income");
    const otherIn = total("in");
    const dues = total("due");
    const sipsOut = total("sip");
    return { key, inflow: income + otherIn, outflow: dues + sipsOut, income, otherIn, dues, sips: sipsOut, items: mine };
  });
}
