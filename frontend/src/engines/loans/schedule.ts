/**
 * A loan's repayment plan and dated schedule, from the loan's stored details.
 *
 * Amounts are rupees as floating-point numbers and are never rounded here
 * (display rounds). A balance at or below half a paisa counts as repaid.
 * Dates are "YYYY-MM-DD" texts and compare as texts.
 */
import { addDays, addMonths, daysBetween } from "../dates";
import { gstRate, loanKind } from "./kinds";
import { keptByContent } from "../ledgerCaches";

export type LoanData = Record<string, unknown>;

export interface Payout {
  date: string;
  amount: number;
}
export interface RateChange {
  from: string;
  /** Percent a year. */
  rate: number;
  effect: string;
  emi?: number;
}
export interface Prepayment {
  date: string;
  amount: number;
  effect: string;
  charge?: number;
}
export interface LoanCharge {
  kind: string;
  date: string;
  amount: number;
  financed: boolean;
  note: string;
}

export type Repayment = "emi" | "interest_only" | "bullet";

export interface LoanPlan {
  principal: number;
  /** Starting rate as a fraction a year. */
  rate: number;
  firstEmi: string;
  disbursed: string;
  emiFrom: string;
  months: number;
  emi?: number;
  payouts: Payout[];
  staged: boolean;
  preEmi: "paid" | "added";
  repayment: Repayment;
  gstOnInterest: boolean;
  foreclosurePct: number;
  lockInMonths: number;
  rateChanges: RateChange[];
  prepayments: Prepayment[];
  charges: LoanCharge[];
  override: number | null;
  floating: boolean;
  kind: string;
  closedOn: string | null;
}

export type RowKind = "payout" | "interest" | "added" | "prepayment" | "emi";

export interface ScheduleRow {
  n: number;
  date: string;
  kind: RowKind;
  emi: number;
  interest: number;
  principal: number;
  balance: number;
  /** Annual fraction in force. */
  rate: number;
  drawn?: number;
  raised?: boolean;
  gst?: number;
}

export interface ScheduleOptions {
  plan?: boolean;
  ignorePrepayments?: boolean;
  extraPrepayments?: ReadonlyArray<{ date: string; amount: number; effect?: string }>;
  extraRateChanges?: ReadonlyArray<{ from: string; rate: number; effect?: string }>;
  monthlyExtra?: { from: string; amount: number };
}

const REPAID = 0.005;
const DAYS_PER_MONTH = 30.4375;

/** A stored number or numeric text; anything else reads as 0. */
export function num(value: unknown): number {
  const n = parseNumber(value);
  return Number.isFinite(n) ? n : 0;
}

function parseNumber(value: unknown): number {
  if (typeof value === "number") return value;
  if (typeof value === "string" && value.trim() !== "") return Number(value.trim());
  return NaN;
}

function text(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

function list(value: unknown): Record<string, unknown>[] {
  return Array.isArray(value) ? value.filter((v) => v && typeof v === "object") : [];
}

function byDate<T extends { date: string }>(a: T, b: T): number {
  return a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
}

/** The level instalment that repays `principal` over `months` at `annualRate` (a fraction). */
export function emiFor(principal: number, annualRate: number, months: number): number {
  if (months <= 0) return 0;
  const r = annualRate / 12;
  if (r === 0) return principal / months;
  const f = (1 + r) ** months;
  return (principal * r * f) / (f - 1);
}

/** Whole months an EMI takes to repay a balance; infinite when it does not cover the interest. */
export function monthsToRepay(balance: number, emi: number, monthlyRate: number): number {
  if (balance <= 0) return 0;
  if (monthlyRate === 0) return Math.ceil(balance / emi - 1e-9);
  if (emi <= balance * monthlyRate) return Infinity;
  return Math.ceil(Math.log(emi / (emi - balance * monthlyRate)) / Math.log(1 + monthlyRate) - 1e-9);
}

export function simpleInterest(balance: number, annualRate: number, fromDate: string, toDate: string): number {
  return (balance * annualRate * Math.max(0, daysBetween(fromDate, toDate))) / 365;
}

/** Days from a to b in months of 30.4375 days, rounded. */
export function monthsBetween(a: string, b: string): number {
  return Math.round(daysBetween(a, b) / DAYS_PER_MONTH);
}

function validRateChanges(items: ReadonlyArray<Record<string, unknown>>): RateChange[] {
  const out: RateChange[] = [];
  for (const c of items) {
    const from = text(c.from);
    const rate = parseNumber(c.rate);
    if (!from || !Number.isFinite(rate)) continue;
    const change: RateChange = { from, rate, effect: text(c.effect) };
    const emi = num(c.emi);
    if (emi > 0) change.emi = emi;
    out.push(change);
  }
  return out.sort((a, b) => (a.from < b.from ? -1 : a.from > b.from ? 1 : 0));
}

function validPrepayments(items: ReadonlyArray<Record<string, unknown>>): Prepayment[] {
  const out: Prepayment[] = [];
  for (const p of items) {
    const date = text(p.date);
    const amount = num(p.amount);
    if (!date || !(amount > 0)) continue;
    const prepayment: Prepayment = { date, amount, effect: text(p.effect) };
    const charge = num(p.charge);
    if (charge > 0) prepayment.charge = charge;
    out.push(prepayment);
  }
  return out.sort(byDate);
}

export function loanPlan(data: LoanData | null | undefined): LoanPlan | null {
  if (!data || typeof data !== "object") return null;
  const principal = num(data.principal);
  const months = Math.round(num(data.months));
  const repayment: Repayment =
    data.repayment === "interest_only" || data.repayment === "bullet" ? data.repayment : "emi";
  const start = text(data.start);
  const disbursedOn = text(data.disbursed_on);
  const firstEmi =
    repayment !== "emi" && disbursedOn
      ? addMonths(disbursedOn, 1)
      : start || (disbursedOn ? addMonths(disbursedOn, 1) : "");
  if (!(principal > 0) || !(months > 0) || !firstEmi) return null;
  const emiFrom = addMonths(firstEmi, -1);

  let payouts: Payout[] = list(data.disbursals)
    .map((d) => ({ date: text(d.date), amount: num(d.amount) }))
    .filter((d) => d.date && d.amount > 0)
    .sort(byDate);
  if (payouts.length === 0) {
    const first = num(data.first_payout);
    payouts = [
      {
        date: disbursedOn && disbursedOn < emiFrom ? disbursedOn : emiFrom,
        amount: first > 0 ? Math.min(first, principal) : principal,
      },
    ];
  }
  const staged = repayment === "emi" && (payouts.length > 1 || payouts[0].date < emiFrom);

  const charges: LoanCharge[] = list(data.charges)
    .map((c) => ({
      kind: text(c.kind),
      date: text(c.date),
      amount: num(c.amount),
      financed: c.financed === true,
      note: text(c.note),
    }))
    .filter((c) => c.date && c.amount > 0);
  const received = num(data.received);
  if (received > 0 && received < principal && !charges.some((c) => c.kind === "processing_fee")) {
    charges.push({
      kind: "processing_fee",
      date: payouts[0].date,
      amount: principal - received,
      financed: true,
      note: "Cut from the payout",
    });
  }
  charges.sort(byDate);

  const kind = loanKind(data);
  const rateType = text(data.rate_type) || String(kind.presets.rate_type ?? "");
  const stored = data.outstanding;
  const emi = num(data.emi);
  const closed = data.closed && typeof data.closed === "object" ? (data.closed as Record<string, unknown>) : null;

  const plan: LoanPlan = {
    principal,
    rate: num(data.rate) / 100,
    firstEmi,
    disbursed: payouts[0].date,
    emiFrom,
    months,
    payouts,
    staged,
    preEmi: data.pre_emi === "paid" ? "paid" : "added",
    repayment,
    gstOnInterest: data.gst_on_interest === "yes" || data.gst_on_interest === true,
    foreclosurePct: num(data.foreclosure_pct),
    lockInMonths: num(data.lock_in_months),
    rateChanges: validRateChanges(list(data.rate_changes)),
    prepayments: validPrepayments(list(data.prepayments)),
    charges,
    override: stored === undefined || stored === null || stored === "" ? null : num(stored),
    floating: rateType === "floating",
    kind: kind.label,
    closedOn: closed && text(closed.date) ? text(closed.date) : null,
  };
  if (emi > 0 && repayment === "emi") plan.emi = emi;
  return plan;
}

/** Annual fraction in force for the schedule on a date: changes dated strictly before it count. */
function rateAt(start: number, changes: ReadonlyArray<RateChange>, date: string): number {
  let rate = start;
  for (const c of changes) if (c.from < date) rate = c.rate / 100;
  return rate;
}

/** Pre-EMI interest built up to `date` that will be added to the loan. */
export function preEmiInterest(
  plan: LoanPlan,
  date: string,
  rateChanges: ReadonlyArray<RateChange> = plan.rateChanges,
): number {
  if (!plan.staged || plan.preEmi !== "added") return 0;
  const cutoff = date < plan.emiFrom ? date : plan.emiFrom;
  let total = 0;
  let drawn = 0;
  plan.payouts.forEach((p, i) => {
    if (p.date >= cutoff) return;
    drawn += p.amount;
    const next = plan.payouts[i + 1];
    const end = next && next.date < cutoff ? next.date : cutoff;
    total += simpleInterest(drawn, rateAt(plan.rate, rateChanges, p.date), p.date, end);
  });
  return total;
}

type Event = ({ type: "payout" } & Payout) | ({ type: "prepayment" } & Prepayment);

function row(fields: Omit<ScheduleRow, "n"> & { n?: number }): ScheduleRow {
  return { n: 0, ...fields, balance: Math.max(0, fields.balance) };
}

function emiSchedule(
  plan: LoanPlan,
  changes: RateChange[],
  prepayments: Prepayment[],
  monthlyExtra?: { from: string; amount: number },
): ScheduleRow[] {
  const rows: ScheduleRow[] = [];
  const lastDue = addMonths(plan.firstEmi, plan.months - 1);
  const monthsLeftFrom = (d: string) => Math.max(1, Math.round(daysBetween(d, lastDue) / DAYS_PER_MONTH) + 1);
  const scheduleRate = (d: string) => rateAt(plan.rate, changes, d);
  let balance = 0;
  let next = 0; // index of the first payout not yet taken in
  const takeIn = (p: Payout, rate: number, date = p.date) => {
    balance += p.amount;
    if (plan.staged) rows.push(row({ date, kind: "payout", emi: 0, interest: 0, principal: 0, balance, rate, drawn: p.amount }));
  };

  // Pre-EMI months: interest on what has been paid out so far, paid or added.
  const first = plan.payouts[0];
  if (plan.staged && first.date < plan.emiFrom) {
    const monthDates: string[] = [];
    for (let i = 1; i <= 599; i++) {
      const d = addMonths(plan.firstEmi, -i);
      if (d <= first.date) break;
      monthDates.unshift(d);
    }
    takeIn(first, scheduleRate(first.date));
    next = 1;
    let previous = first.date;
    let addedTotal = 0;
    for (const monthDate of monthDates) {
      let interest = 0;
      let from = previous;
      while (next < plan.payouts.length && plan.payouts[next].date < monthDate) {
        const p = plan.payouts[next++];
        interest += simpleInterest(balance, scheduleRate(from), from, p.date);
        takeIn(p, scheduleRate(p.date));
        from = p.date;
      }
      interest += simpleInterest(balance, scheduleRate(from), from, monthDate);
      previous = monthDate;
      if (plan.preEmi === "paid") {
        rows.push(row({ date: monthDate, kind: "interest", emi: interest, interest, principal: 0, balance, rate: scheduleRate(from) }));
      } else {
        addedTotal += interest;
      }
    }
    if (addedTotal > REPAID) {
      balance += addedTotal;
      rows.push(row({ date: plan.emiFrom, kind: "added", emi: 0, interest: addedTotal, principal: 0, balance, rate: scheduleRate(plan.emiFrom) }));
    }
  }
  while (next < plan.payouts.length && plan.payouts[next].date <= plan.emiFrom) {
    const p = plan.payouts[next++];
    takeIn(p, scheduleRate(p.date));
  }

  const events: Event[] = [
    ...prepayments.filter((p) => p.date >= first.date).map((p) => ({ type: "prepayment" as const, ...p })),
    ...plan.payouts.slice(next).map((p) => ({ type: "payout" as const, ...p })),
  ].sort((a, b) => byDate(a, b) || (a.type === b.type ? 0 : a.type === "prepayment" ? -1 : 1));

  let emi = plan.emi ?? emiFor(balance > 0 ? balance : plan.principal, scheduleRate(addDays(plan.firstEmi, -1)), plan.months);
  let rate = plan.rate;
  let periodStart = plan.emiFrom;
  let change = 0;
  let event = 0;
  const cap = Math.max(3 * plan.months, 600);

  for (let k = 0; k < cap; k++) {
    if (!(balance > REPAID || event < events.length)) break;
    const due = addMonths(plan.firstEmi, k);

    // A change dated before this due date holds for the whole period.
    while (change < changes.length && changes[change].from < due) {
      const c = changes[change++];
      const left = monthsToRepay(balance, emi, rate / 12);
      rate = c.rate / 100;
      if (c.emi && c.emi > 0) emi = c.emi;
      else if (c.effect === "emi" && Number.isFinite(left) && left > 0) emi = emiFor(balance, rate, left);
    }

    const periodDays = Math.max(1, daysBetween(periodStart, due));
    let accrued = 0;
    let cursor = periodStart;
    const accrueTo = (d: string) => {
      const days = daysBetween(cursor, d);
      if (days > 0) {
        accrued += (rate / 12) * balance * (days / periodDays);
        cursor = d;
      }
    };

    let keepEndMonths: number | null = null;
    while (event < events.length && events[event].date < due) {
      const e = events[event++];
      const at = e.date < periodStart ? periodStart : e.date;
      accrueTo(at);
      if (e.type === "payout") {
        takeIn(e, rate, at);
        emi = emiFor(balance, rate, monthsLeftFrom(due));
        continue;
      }
      if (balance <= REPAID) continue;
      const leftBefore = monthsToRepay(balance, emi, rate / 12);
      const principal = Math.min(balance, e.amount);
      balance -= principal;
      let interest = 0;
      if (balance <= REPAID) {
        interest = accrued;
        accrued = 0;
      }
      rows.push(row({ date: at, kind: "prepayment", emi: principal + interest, interest, principal, balance, rate }));
      if (balance > REPAID && e.effect === "emi" && Number.isFinite(leftBefore) && leftBefore > 1) {
        keepEndMonths = leftBefore - 1;
      }
    }

    if (balance <= REPAID) {
      if (event < events.length) {
        periodStart = due;
        continue;
      }
      break;
    }

    let raised = false;
    if (rate > 0 && emi <= (rate / 12) * balance + REPAID) {
      emi = emiFor(balance, rate, monthsLeftFrom(due));
      raised = true;
    }

    accrueTo(due);
    const interest = accrued;
    const extra = monthlyExtra && monthlyExtra.amount > 0 && due >= monthlyExtra.from ? monthlyExtra.amount : 0;
    let principal = Math.min(balance, emi - interest + extra);
    if (principal <= 0) break;
    // What a level EMI leaves over from floating-point rounding is part of the last instalment.
    if (balance - principal <= REPAID) principal = balance;
    balance -= principal;
    const r = row({ n: k + 1, date: due, kind: "emi", emi: interest + principal, interest, principal, balance, rate });
    if (raised) r.raised = true;
    rows.push(r);
    if (keepEndMonths !== null && balance > REPAID) emi = emiFor(balance, rate, keepEndMonths);
    periodStart = due;
  }
  return rows;
}

function interestOnlySchedule(plan: LoanPlan, changes: RateChange[], prepayments: Prepayment[]): ScheduleRow[] {
  const rows: ScheduleRow[] = [];
  const lastDue = addMonths(plan.firstEmi, plan.months - 1);
  const dueDates =
    plan.repayment === "interest_only"
      ? Array.from({ length: plan.months }, (_, i) => addMonths(plan.firstEmi, i))
      : [lastDue];
  const rateOnDate = (d: string) => rateAt(plan.rate, changes, d);
  const first = plan.payouts[0];
  let balance = first.amount;
  let cursor = first.date;
  let accrued = 0;
  const accrueTo = (d: string) => {
    if (d <= cursor) return;
    accrued += simpleInterest(balance, rateOnDate(cursor), cursor, d);
    cursor = d;
  };
  const events: Event[] = [
    ...plan.payouts.slice(1).map((p) => ({ type: "payout" as const, ...p })),
    ...prepayments.filter((p) => p.date >= first.date).map((p) => ({ type: "prepayment" as const, ...p })),
  ].sort((a, b) => byDate(a, b) || (a.type === b.type ? 0 : a.type === "payout" ? -1 : 1));
  let event = 0;

  for (let i = 0; i < dueDates.length && balance > REPAID; i++) {
    const due = dueDates[i];
    while (event < events.length && events[event].date < due && balance > REPAID) {
      const e = events[event++];
      accrueTo(e.date);
      const rate = rateOnDate(e.date);
      if (e.type === "payout") {
        balance += e.amount;
        rows.push(row({ date: e.date, kind: "payout", emi: 0, interest: 0, principal: 0, balance, rate, drawn: e.amount }));
        continue;
      }
      const interest = Math.min(accrued, e.amount);
      accrued -= interest;
      const principal = Math.min(balance, e.amount - interest);
      balance -= principal;
      rows.push(row({ date: e.date, kind: "prepayment", emi: interest + principal, interest, principal, balance, rate }));
    }
    if (balance <= REPAID) break;
    accrueTo(due);
    const principal = i === dueDates.length - 1 ? balance : 0;
    const interest = accrued;
    balance -= principal;
    rows.push(
      row({
        n: plan.repayment === "interest_only" ? i + 1 : plan.months,
        date: due,
        kind: "emi",
        emi: interest + principal,
        interest,
        principal,
        balance,
        rate: rateOnDate(due),
      }),
    );
    accrued = 0;
  }
  return rows;
}

const isPayment = (r: ScheduleRow) => r.kind === "emi" || r.kind === "prepayment" || r.kind === "interest";

function buildSchedule(plan: LoanPlan, options: ScheduleOptions): ScheduleRow[] {
  const extraChanges = validRateChanges((options.extraRateChanges ?? []) as unknown as Record<string, unknown>[]);
  const changes = options.plan ? [] : validRateChanges([...plan.rateChanges, ...extraChanges] as unknown as Record<string, unknown>[]);
  const extraPrepayments = validPrepayments((options.extraPrepayments ?? []) as unknown as Record<string, unknown>[]);
  const prepayments =
    options.plan || options.ignorePrepayments
      ? extraPrepayments
      : [...plan.prepayments, ...extraPrepayments].sort(byDate);
  const rows =
    plan.repayment === "emi"
      ? emiSchedule(plan, changes, prepayments, options.monthlyExtra)
      : interestOnlySchedule(plan, changes, prepayments);
  if (plan.gstOnInterest) {
    for (const r of rows) if (isPayment(r) && r.interest > 0) r.gst = r.interest * gstRate;
  }
  return rows;
}

// Pages compute many figures from one loan: its plain schedule is built once per data object, and
// once per loan's data however many objects hold it (the model, the growth tracks and the cash flow
// each read the loan's row afresh). Never to be changed by a caller.
const cache = new WeakMap<object, ScheduleRow[]>();
const byContent = keptByContent<ScheduleRow[]>(2_000);

function builtSchedule(data: LoanData | null | undefined, options: ScheduleOptions): ScheduleRow[] {
  const plan = loanPlan(data);
  return plan ? buildSchedule(plan, options) : [];
}

export function loanSchedule(data: LoanData | null | undefined, options?: ScheduleOptions): ScheduleRow[] {
  const plain = !options || Object.keys(options).length === 0;
  if (!plain || !data || typeof data !== "object") return builtSchedule(data, options ?? {});
  let rows = cache.get(data);
  if (!rows) {
    rows = byContent(
      () => JSON.stringify(data),
      () => builtSchedule(data, {}),
    );
    cache.set(data, rows);
  }
  return rows;
}

export function isPaymentRow(r: ScheduleRow): boolean {
  return isPayment(r);
}

export function loanPayments(data: LoanData, from: string, to: string): ScheduleRow[] {
  return loanSchedule(data).filter((r) => isPayment(r) && r.date >= from && r.date <= to);
}

/** Balance after the last row on or before `date`; before any row, what was owed at the start. */
export function balanceAfterRows(plan: LoanPlan, rows: ReadonlyArray<ScheduleRow>, date: string): number {
  let balance = plan.staged ? 0 : plan.payouts[0].amount;
  for (const r of rows) {
    if (r.date > date) break;
    balance = r.balance;
  }
  return balance;
}

export function outstandingOn(data: LoanData, date: string, today: string): number {
  const plan = loanPlan(data);
  if (!plan) {
    const typed = num(data?.outstanding);
    return typed !== 0 ? typed : num(data?.principal);
  }
  if (date < plan.payouts[0].date) return 0;
  if (date >= today && plan.override !== null) return plan.override;
  const owed = balanceAfterRows(plan, loanSchedule(data), date);
  return date < plan.emiFrom ? owed + preEmiInterest(plan, date) : owed;
}

/** Rate in percent in force on a date, for display: a change counts from its own date. */
export function rateOn(plan: LoanPlan, date: string): number {
  let rate = plan.rate * 100;
  for (const c of plan.rateChanges) if (c.from <= date) rate = c.rate;
  return rate;
}

export function rateHistory(data: LoanData): { from: string; rate: number; change: number | null }[] {
  const plan = loanPlan(data);
  if (!plan) return [];
  const entries = [{ from: plan.payouts[0].date, rate: plan.rate * 100 }, ...plan.rateChanges.map((c) => ({ from: c.from, rate: c.rate }))];
  return entries.map((e, i) => ({ ...e, change: i === 0 ? null : e.rate - entries[i - 1].rate }));
}

/** The monthly instalment to budget for from `date`. */
export function emiDue(data: LoanData, date: string): number {
  const plan = loanPlan(data);
  if (!plan || plan.closedOn || plan.repayment === "bullet") return 0;
  const rows = loanSchedule(data).filter((r) => r.kind === "emi" || r.kind === "interest");
  const nextRow = rows.find((r) => r.date >= date);
  if (!nextRow) return 0;
  const begun = rows.some((r) => r.date < date);
  return begun || daysBetween(date, nextRow.date) <= 31 ? nextRow.emi + (nextRow.gst ?? 0) : 0;
}
