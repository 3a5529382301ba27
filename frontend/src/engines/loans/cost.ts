/**
 * What a loan costs and what changing it would do: totals, effective rate,
 * what-ifs, the repo benchmark, income tax by financial year, closing today.
 * Everything is read from the schedule; nothing is stored.
 */
import { addMonths, daysBetween, fyOf } from "../dates";
import { xirr, type CashFlow } from "../xirr";
import { gstRate, loanKind } from "./kinds";
import {
  balanceAfterRows,
  isPaymentRow,
  loanPlan,
  loanSchedule,
  monthsBetween,
  num,
  outstandingOn,
  preEmiInterest,
  rateOn,
  simpleInterest,
  type LoanCharge,
  type LoanData,
  type Payout,
  type ScheduleRow,
} from "./schedule";

const REPAID = 0.005;
const sum = (rows: ReadonlyArray<ScheduleRow>, pick: (r: ScheduleRow) => number) => rows.reduce((s, r) => s + pick(r), 0);
const lastDate = (rows: ReadonlyArray<ScheduleRow>) => (rows.length ? rows[rows.length - 1].date : null);

// Each change was announced in the monetary policy statements listed here.
const MPC_STATEMENTS = "https://www.rbi.org.in/Scripts/Annualpolicy.aspx";

/** The central bank's policy repo rate by date of change: the benchmark of floating-rate loans. */
export const repoRates: ReadonlyArray<{ date: string; rate: number; source: string }> = [
  { date: "2019-10-04", rate: 5.15, source: MPC_STATEMENTS },
  { date: "2020-03-27", rate: 4.4, source: MPC_STATEMENTS },
  { date: "2020-05-22", rate: 4, source: MPC_STATEMENTS },
  { date: "2022-05-04", rate: 4.4, source: MPC_STATEMENTS },
  { date: "2022-06-08", rate: 4.9, source: MPC_STATEMENTS },
  { date: "2022-08-05", rate: 5.4, source: MPC_STATEMENTS },
  { date: "2022-09-30", rate: 5.9, source: MPC_STATEMENTS },
  { date: "2022-12-07", rate: 6.25, source: MPC_STATEMENTS },
  { date: "2023-02-08", rate: 6.5, source: MPC_STATEMENTS },
  { date: "2025-02-07", rate: 6.25, source: MPC_STATEMENTS },
  { date: "2025-04-09", rate: 6, source: MPC_STATEMENTS },
  { date: "2025-06-06", rate: 5.5, source: MPC_STATEMENTS },
  { date: "2025-12-05", rate: 5.25, source: MPC_STATEMENTS },
  { date: "2026-10-07", rate: 5.5, source: MPC_STATEMENTS },
];

export interface LoanChargeRow {
  date: string;
  kind: string;
  amount: number;
  financed?: boolean;
  note?: string;
}

/** Recorded charges, the fee cut from the payout and prepayment charges, up to a date. */
export function loanCharges(data: LoanData, date: string): LoanChargeRow[] {
  const plan = loanPlan(data);
  if (!plan) return [];
  const all: LoanChargeRow[] = plan.charges.map((c: LoanCharge) => ({ ...c }));
  for (const p of plan.prepayments) {
    if (p.charge && p.charge > 0) all.push({ date: p.date, kind: "prepayment_charge", amount: p.charge });
  }
  return all.filter((c) => c.date <= date).sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

export interface LoanSummary {
  outstanding: number;
  principal: number;
  sanctioned: number;
  drawn: number;
  repaidPct: number;
  emi: number;
  rate: number;
  nextDue: { date: string; amount: number } | null;
  emiThen: number | null;
  endDate: string | null;
  plannedEnd: string | null;
  monthsSooner: number;
  emisPaid: number;
  emisTotal: number;
  interestPaid: number;
  interestToCome: number;
  interestAdded: number;
  gst: number;
  principalPaid: number;
  prepaid: number;
  prepaySaved: number;
  prepayMonths: number;
  charges: { kind: string; amount: number }[];
  chargesTotal: number;
  chargesFinanced: number;
  totalCost: number;
  repaidPerRupee: number | null;
  effectiveRate: number | null;
  raised: boolean;
}

export function loanSummary(data: LoanData, today: string): LoanSummary | null {
  const plan = loanPlan(data);
  if (!plan) return null;
  const rows = loanSchedule(data);
  const payments = rows.filter(isPaymentRow);
  const closed = plan.closedOn;
  const cutoff = closed && closed < today ? closed : today;
  const paid = payments.filter((r) => r.date <= cutoff);
  const toCome = closed ? [] : payments.filter((r) => r.date > today);
  const emiRows = rows.filter((r) => r.kind === "emi");
  const nextDueRow = closed ? undefined : rows.find((r) => (r.kind === "emi" || r.kind === "interest") && r.date >= today);
  const nextIndex = closed ? -1 : emiRows.findIndex((r) => r.date >= today);
  const nextEmi = nextIndex >= 0 ? emiRows[nextIndex] : undefined;
  const afterNext = nextIndex >= 0 ? emiRows[nextIndex + 1] : undefined;
  const lastPaidEmi = [...emiRows].reverse().find((r) => r.date <= cutoff);

  const principal = plan.payouts.reduce((s, p) => s + p.amount, 0);
  const outstanding = closed ? 0 : outstandingOn(data, today, today);
  const top = Math.max(principal, outstanding);
  const repaidPct = top === 0 ? 0 : Math.min(1, Math.max(0, 1 - outstanding / top));
  const endDate = lastDate(rows);
  const plannedEnd = lastDate(loanSchedule(data, { plan: true }));

  const withoutPrepayments = plan.prepayments.length ? loanSchedule(data, { ignorePrepayments: true }) : null;
  const prepaySaved = withoutPrepayments ? sum(withoutPrepayments, (r) => r.interest) - sum(rows, (r) => r.interest) : 0;
  const prepayMonths = withoutPrepayments && endDate && lastDate(withoutPrepayments)
    ? monthsBetween(endDate, lastDate(withoutPrepayments)!)
    : 0;

  const allCharges = loanCharges(data, "9999-12-31");
  const totals = new Map<string, number>();
  for (const c of allCharges) totals.set(c.kind, (totals.get(c.kind) ?? 0) + c.amount);
  const chargesFinanced = allCharges.reduce((s, c) => s + (c.financed ? c.amount : 0), 0);
  const chargesTotal = [...totals.values()].reduce((s, v) => s + v, 0);
  const gst = sum(payments, (r) => r.gst ?? 0);
  const received = principal - chargesFinanced;
  const paidOut = sum(payments, (r) => r.emi) + gst + allCharges.filter((c) => !c.financed).reduce((s, c) => s + c.amount, 0);

  let effectiveRate: number | null = null;
  if (payments.length) {
    const first = plan.payouts[0];
    const flows: CashFlow[] = plan.payouts.map((p, i) => ({ date: p.date, amount: -(i === 0 ? p.amount - chargesFinanced : p.amount) }));
    for (const r of payments) flows.push({ date: r.date, amount: r.emi + (r.gst ?? 0) });
    for (const c of allCharges) if (!c.financed) flows.push({ date: c.date < first.date ? first.date : c.date, amount: c.amount });
    effectiveRate = xirr(flows);
  }

  return {
    outstanding,
    principal,
    sanctioned: plan.principal,
    drawn: plan.payouts.filter((p) => p.date <= today).reduce((s, p) => s + p.amount, 0),
    repaidPct,
    emi: nextEmi?.emi ?? lastPaidEmi?.emi ?? 0,
    rate: rateOn(plan, today),
    nextDue: nextDueRow ? { date: nextDueRow.date, amount: nextDueRow.emi } : null,
    emiThen:
      nextEmi && afterNext && afterNext.balance > REPAID && Math.abs(afterNext.emi - nextEmi.emi) > 1 ? afterNext.emi : null,
    endDate,
    plannedEnd,
    monthsSooner: endDate && plannedEnd ? monthsBetween(endDate, plannedEnd) : 0,
    emisPaid: paid.filter((r) => r.kind === "emi").length,
    emisTotal: emiRows.length,
    interestPaid: sum(paid, (r) => r.interest),
    interestToCome: sum(toCome, (r) => r.interest),
    interestAdded: sum(rows.filter((r) => r.kind === "added"), (r) => r.interest),
    gst,
    principalPaid: sum(paid, (r) => r.principal),
    prepaid: sum(paid.filter((r) => r.kind === "prepayment"), (r) => r.principal),
    prepaySaved,
    prepayMonths,
    charges: [...totals].map(([kind, amount]) => ({ kind, amount })),
    chargesTotal,
    chargesFinanced,
    totalCost: paidOut - received,
    repaidPerRupee: received > 0 ? paidOut / received : null,
    effectiveRate,
    raised: rows.some((r) => r.raised === true),
  };
}

export interface YearGroup {
  fy: number;
  emis: number;
  interest: number;
  principal: number;
  prepaid: number;
  drawn: number;
  balance: number;
  rows: ScheduleRow[];
}

export function scheduleByYear(data: LoanData): YearGroup[] {
  const groups: YearGroup[] = [];
  for (const r of loanSchedule(data)) {
    const fy = fyOf(r.date);
    let g = groups[groups.length - 1];
    if (!g || g.fy !== fy) {
      g = { fy, emis: 0, interest: 0, principal: 0, prepaid: 0, drawn: 0, balance: 0, rows: [] };
      groups.push(g);
    }
    if (isPaymentRow(r)) g.interest += r.interest;
    if (r.kind === "emi") {
      g.emis += r.emi;
      g.principal += r.principal;
    } else if (r.kind === "prepayment") {
      g.prepaid += r.principal;
    } else if (r.kind === "interest") {
      g.emis += r.emi;
    } else if (r.kind === "payout") {
      g.drawn += r.drawn ?? 0;
    }
    g.balance = r.balance;
    g.rows.push(r);
  }
  return groups;
}

export type ChartGrain = "month" | "quarter" | "year";

export function chartGrain(data: LoanData): ChartGrain {
  const rows = loanSchedule(data);
  if (!rows.length) return "year";
  const n = Math.round(daysBetween(rows[0].date, rows[rows.length - 1].date) / 30.4375) + 1;
  return n <= 24 ? "month" : n <= 84 ? "quarter" : "year";
}

export interface Bucket {
  key: string;
  start: string;
  end: string;
  interest: number;
  principal: number;
  prepaid: number;
  balance: number;
}

function lastDayOfMonth(year: number, month1: number): string {
  return String(new Date(year, month1, 0).getDate()).padStart(2, "0");
}

function bucketOf(date: string, grain: ChartGrain): { key: string; start: string; end: string } {
  const year = Number(date.slice(0, 4));
  const month = Number(date.slice(5, 7));
  const ym = (y: number, m: number) => `${y}-${String(m).padStart(2, "0")}`;
  if (grain === "month") {
    return { key: ym(year, month), start: `${ym(year, month)}-01`, end: `${ym(year, month)}-${lastDayOfMonth(year, month)}` };
  }
  if (grain === "quarter") {
    const q = Math.floor((month - 1) / 3) + 1;
    const first = (q - 1) * 3 + 1;
    return { key: `${year}-Q${q}`, start: `${ym(year, first)}-01`, end: `${ym(year, first + 2)}-${lastDayOfMonth(year, first + 2)}` };
  }
  const fy = fyOf(date);
  return { key: String(fy), start: `${fy}-04-01`, end: `${fy + 1}-03-31` };
}

export function scheduleBuckets(data: LoanData, grain: ChartGrain): Bucket[] {
  const buckets: Bucket[] = [];
  for (const r of loanSchedule(data)) {
    const b = bucketOf(r.date, grain);
    let current = buckets[buckets.length - 1];
    if (!current || current.key !== b.key) {
      current = { ...b, interest: 0, principal: 0, prepaid: 0, balance: 0 };
      buckets.push(current);
    }
    if (isPaymentRow(r)) current.interest += r.interest + (r.gst ?? 0);
    if (r.kind === "emi") current.principal += r.principal;
    if (r.kind === "prepayment") current.prepaid += r.principal;
    current.balance = r.balance;
  }
  return buckets;
}

export function balancePath(data: LoanData): { date: string; actual: number; plan: number }[] {
  const plan = loanPlan(data);
  if (!plan) return [];
  const actual = loanSchedule(data);
  const agreed = loanSchedule(data, { plan: true });
  const endA = lastDate(actual);
  const endP = lastDate(agreed);
  const end = endA && endP ? (endA > endP ? endA : endP) : endA ?? endP ?? plan.firstEmi;
  const points: { date: string; actual: number; plan: number }[] = [];
  for (let i = 0; i < 1200; i++) {
    const date = addMonths(plan.payouts[0].date, i);
    if (date > end) break;
    points.push({ date, actual: balanceAfterRows(plan, actual, date), plan: balanceAfterRows(plan, agreed, date) });
  }
  return points;
}

export interface Comparison {
  interestSaved: number;
  monthsCut: number;
  emi: number;
  emiChange: number;
  endDate: string | null;
}

function futureEmi(rows: ReadonlyArray<ScheduleRow>, today: string): number {
  const future = rows.filter((r) => r.kind === "emi" && r.date > today);
  return future[1]?.emi ?? future[0]?.emi ?? 0;
}

export function compareSchedules(data: LoanData, today: string, other: ReadonlyArray<ScheduleRow>): Comparison {
  const actual = loanSchedule(data);
  const futureInterest = (rows: ReadonlyArray<ScheduleRow>) => sum(rows.filter((r) => r.date > today), (r) => r.interest);
  const otherEnd = lastDate(other);
  const actualEnd = lastDate(actual);
  const emi = futureEmi(other, today);
  return {
    interestSaved: futureInterest(actual) - futureInterest(other),
    monthsCut: otherEnd && actualEnd ? monthsBetween(otherEnd, actualEnd) : 0,
    emi,
    emiChange: emi - futureEmi(actual, today),
    endDate: otherEnd,
  };
}

export function prepayWhatIf(
  data: LoanData,
  today: string,
  { lump = 0, monthly = 0, effect = "tenure" }: { lump?: number; monthly?: number; effect?: string },
): Comparison {
  const other = loanSchedule(data, {
    extraPrepayments: lump > 0 ? [{ date: today, amount: lump, effect }] : [],
    monthlyExtra: monthly > 0 ? { from: today, amount: monthly } : undefined,
  });
  return compareSchedules(data, today, other);
}

export function rateWhatIf(
  data: LoanData,
  today: string,
  { rate, keep, cost = 0 }: { rate: number; keep: string; cost?: number },
): Comparison & { cost: number; breakEvenMonths: number | null; net: number } {
  const other = loanSchedule(data, {
    extraRateChanges: [{ from: today, rate, effect: keep === "tenure" ? "emi" : "tenure" }],
  });
  const result = compareSchedules(data, today, other);
  let breakEvenMonths: number | null = null;
  if (result.interestSaved > 0) {
    if (cost <= 0) {
      breakEvenMonths = 0;
    } else {
      const mine = loanSchedule(data).filter((r) => r.kind === "emi" && r.date > today);
      const theirs = other.filter((r) => r.kind === "emi" && r.date > today);
      let saved = 0;
      for (let i = 0; i < Math.max(mine.length, theirs.length); i++) {
        saved += (mine[i]?.interest ?? 0) - (theirs[i]?.interest ?? 0);
        if (saved >= cost) {
          breakEvenMonths = i + 1;
          break;
        }
      }
    }
  }
  return { ...result, cost, breakEvenMonths, net: result.interestSaved - cost };
}

/** The benchmark rate in force on a date: the latest entry on or before it. */
export function benchmarkOn(series: ReadonlyArray<{ date: string; rate: number }>, date: string): number | null {
  let rate: number | null = null;
  for (const e of series) if (e.date <= date) rate = e.rate;
  return rate;
}

export function benchmarkMove(
  data: LoanData,
  today: string,
  series: ReadonlyArray<{ date: string; rate: number }> = repoRates,
): { setOn: string; then: number; now: number; change: number; lastMove: string } | null {
  const plan = loanPlan(data);
  if (!plan || !plan.floating || plan.closedOn) return null;
  const changes = plan.rateChanges.filter((c) => c.from <= today);
  const setOn = changes.length ? changes[changes.length - 1].from : plan.payouts[0].date;
  const then = benchmarkOn(series, setOn);
  const now = benchmarkOn(series, today);
  if (then === null || now === null) return null;
  const lastMove = [...series].reverse().find((e) => e.date <= today)!.date;
  return { setOn, then, now, change: now - then, lastMove };
}

const TAX_TEXTS = {
  home: {
    interestSection: "24(b)",
    principalSection: "80C",
    note: "Interest: up to ₹2 lakh for a home you live in (old regime), in full against rent for a let-out one. Principal, prepayments included: within the ₹1.5 lakh 80C limit (old regime).",
  },
  education: {
    note: "Interest paid is deductible in full under 80E (old regime only), for the year repayment starts and the seven after it. Principal isn't. The loan must be in the name of the student, a parent or the spouse.",
  },
  lap: {
    note: "A loan against property has no tax benefit of its own. Its interest counts only if the money went into a business, or to buy or build a house.",
  },
  other: {
    note: "No deduction for this kind of loan, unless the money was used for a business or to buy a house.",
  },
} as const;

export function section80EWindow(
  data: LoanData,
  today?: string,
): { firstFy: number; lastFy: number; expected: boolean } | null {
  const first = loanSchedule(data).find((r) => isPaymentRow(r) && r.interest > 0);
  if (!first) return null;
  const firstFy = fyOf(first.date);
  return { firstFy, lastFy: firstFy + 7, expected: today !== undefined && first.date > today };
}

export interface LoanTax {
  interest: number;
  principal: number;
  interestSection: string | null;
  principalSection: string | null;
  note: string;
  window?: { firstFy: number; lastFy: number; expected: boolean } | null;
  inWindow?: boolean;
}

export function loanTax(data: LoanData, fy: number): LoanTax {
  const rows = loanSchedule(data).filter((r) => isPaymentRow(r) && r.date >= `${fy}-04-01` && r.date <= `${fy + 1}-03-31`);
  const interest = sum(rows, (r) => r.interest);
  const principal = sum(rows, (r) => r.principal);
  const kind = loanKind(data);
  if (kind.tax === "home") {
    return { interest, principal, ...TAX_TEXTS.home };
  }
  if (kind.tax === "education") {
    const window = section80EWindow(data);
    const inWindow = !!window && fy >= window.firstFy && fy <= window.lastFy;
    return {
      interest,
      principal,
      interestSection: inWindow ? "80E" : null,
      principalSection: null,
      note: TAX_TEXTS.education.note,
      window,
      inWindow,
    };
  }
  const note = kind.key === "lap" ? TAX_TEXTS.lap.note : TAX_TEXTS.other.note;
  return { interest, principal, interestSection: null, principalSection: null, note };
}

export function closeToday(
  data: LoanData,
  today: string,
): { owed: number; interest: number; charge: number; total: number; lockInUntil: string | null } | null {
  const plan = loanPlan(data);
  if (!plan || plan.closedOn) return null;
  const rows = loanSchedule(data);
  const owed = plan.override ?? balanceAfterRows(plan, rows, today);
  const rateNow = rateOn(plan, today) / 100;
  let interest: number;
  if (plan.staged && plan.preEmi === "added" && today < plan.emiFrom) {
    interest = preEmiInterest(plan, today);
  } else {
    const kinds = plan.repayment === "bullet" ? ["emi", "prepayment", "interest"] : ["emi", "prepayment", "interest", "added"];
    const last = [...rows].reverse().find((r) => r.date <= today && kinds.includes(r.kind));
    interest = simpleInterest(owed, rateNow, last ? last.date : plan.payouts[0].date, today);
  }
  const charge = ((owed * plan.foreclosurePct) / 100) * (1 + gstRate);
  const lockIn = plan.lockInMonths > 0 ? addMonths(plan.firstEmi, plan.lockInMonths - 1) : null;
  return { owed, interest, charge, total: owed + interest + charge, lockInUntil: lockIn && lockIn > today ? lockIn : null };
}

export function vehicleValue(
  data: LoanData,
  today: string,
): { value: number; typed: boolean; price: number; down: number; rate: number; bought: string } | null {
  const price = num(data.on_road_price);
  const typedValue = num(data.vehicle_value);
  if (!(price > 0) && !(typedValue > 0)) return null;
  const plan = loanPlan(data);
  const bought = (typeof data.disbursed_on === "string" && data.disbursed_on) || plan?.payouts[0].date || today;
  const stored = data.depreciation;
  const rate = stored === undefined || stored === null || stored === "" ? 15 : num(stored);
  const years = Math.max(0, daysBetween(bought, today) / 365.25);
  const typed = typedValue > 0;
  return {
    value: typed ? typedValue : price * (1 - rate / 100) ** years,
    typed,
    price,
    down: num(data.down_payment),
    rate,
    bought,
  };
}

export function studySummary(
  data: LoanData,
  today: string,
): {
  studying: boolean;
  sanctioned: number;
  paidOut: number;
  builtUp: number;
  interestPaid: number;
  emiStart: string;
  firstEmi: number;
  payouts: Payout[];
} | null {
  const plan = loanPlan(data);
  if (!plan) return null;
  const rows = loanSchedule(data);
  const added = rows.find((r) => r.kind === "added");
  return {
    studying: today < plan.firstEmi,
    sanctioned: plan.principal,
    paidOut: plan.payouts.filter((p) => p.date <= today).reduce((s, p) => s + p.amount, 0),
    builtUp: today < plan.emiFrom ? preEmiInterest(plan, today) : added?.interest ?? 0,
    interestPaid: sum(rows.filter((r) => r.kind === "interest" && r.date <= today), (r) => r.interest),
    emiStart: plan.firstEmi,
    firstEmi: rows.find((r) => r.kind === "emi")?.emi ?? 0,
    payouts: plan.payouts,
  };
}
