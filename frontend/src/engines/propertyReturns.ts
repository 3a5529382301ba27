/**
 * A property as an investment: what it has cost in all, its return as if
 * bought in cash and on the family's own money after its loans, what it
 * asks each month and each financial year, its yields, the year's income
 * from house property under either regime, and the capital gain and tax on
 * a sale, actual or hypothetical. Computation only; nothing is stored.
 *
 * Ledger amounts are for the whole property and take the owner's share;
 * rent receipts and loan payments are taken as recorded.
 */
import { addDays, addMonths, daysBetween, fyEnd, fyOf, fyStart } from "./dates";
import { numOf, stepMonths } from "./deposits";
import { costInflationIndex, NEW_RULES_FROM } from "./gains";
import { monthlyRent, occupancy, periodsAYear, rentReceipts } from "./income";
import { loanCharges } from "./loans/cost";
import { loanKind } from "./loans/kinds";
import { isPaymentRow, loanPlan, loanSchedule, type LoanData, type ScheduleRow } from "./loans/schedule";
import {
  capitalLines,
  entryAmountOn,
  expandEntries,
  firstCapitalDate,
  isCapitalKind,
  isRunningKind,
  linkedLoanOutstanding,
  loanStart,
  propertyValueOn,
  saleOf,
  type LedgerLine,
  type PropertyModel,
  type Sale,
} from "./property";
import { xirr, type CashFlow } from "./xirr";

/** Old regime: interest on a self-occupied home, and a house-property loss set off, at most this a year. */
export const SELF_OCCUPIED_INTEREST_LIMIT = 200_000;
export const LOSS_SET_OFF_LIMIT = 200_000;
export const STANDARD_DEDUCTION = 0.3;
export const CESS = 0.04;
const sum = <T,>(rows: ReadonlyArray<T>, pick: (r: T) => number) => rows.reduce((s, r) => s + pick(r), 0);
const byDate = <T extends { date: string }>(a: T, b: T) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0);
const between = (date: string, from: string, to: string) => date >= from && date <= to;

const NOT_HOUSE_PROPERTY = "A plot isn't taxed as house property, and its loan interest waits until a house is built on it.";
const STILL_BUILDING =
  "Still being built: interest paid now is claimed in five parts once it's complete. Principal isn't allowed under 80C until then.";

/** Payment rows of a loan from its first payout up to a date. */
function paymentsUntil(loan: LoanData, to: string, from?: string): ScheduleRow[] {
  const start = loanStart(loan);
  return loanSchedule(loan).filter((r) => isPaymentRow(r) && r.date >= start && r.date <= to && (!from || r.date >= from));
}

const isHomeLoan = (loan: LoanData) => loanKind(loan).tax === "home";

// ---------------------------------------------------------------- summary

export interface PropertySummary {
  value: number;
  totalCost: number;
  allInCost: number;
  loanCharges: number;
  capital: number;
  running: number;
  maintenance: number;
  otherUpkeep: number;
  rent: number;
  loanOutstanding: number;
  equity: number;
  interestPaid: number;
  principalPaid: number;
  sale: Sale | null;
  propertyXirr: number | null;
  equityXirr: number | null;
}

export function propertySummary(model: PropertyModel, today: string): PropertySummary {
  const lines = expandEntries(model.entries, today);
  const sale = saleOf(lines);
  const end = sale ? sale.date : today;
  const upTo = lines.filter((l) => l.date <= end);
  const capitalLn = upTo.filter((l) => isCapitalKind(l.kind));
  const runningLn = upTo.filter((l) => isRunningKind(l.kind));
  const capital = sum(capitalLn, (l) => l.amount) * model.share;
  const running = sum(runningLn, (l) => l.amount) * model.share;
  const maintenance = sum(runningLn.filter((l) => l.kind === "maintenance"), (l) => l.amount) * model.share;
  const receipts = rentReceipts(model.rents, end);
  const value = sale ? 0 : propertyValueOn(model, today);
  const exit = sale ? (sale.price - sale.costs) * model.share : value;

  const propertyFlows: CashFlow[] = [
    ...[...capitalLn, ...runningLn].map((l) => ({ date: l.date, amount: -l.amount * model.share })),
    ...receipts.map((r) => ({ date: r.date, amount: r.amount })),
  ];

  const loanFlows: CashFlow[] = [];
  let interestPaid = 0;
  let principalPaid = 0;
  let outstanding = 0;
  let charges = 0;
  for (const loan of model.loans) {
    const plan = loanPlan(loan);
    if (!plan || plan.payouts[0].date > end) continue;
    const first = plan.payouts[0].date;
    for (const p of plan.payouts) if (p.date <= end) loanFlows.push({ date: p.date, amount: p.amount });
    for (const r of paymentsUntil(loan, end)) {
      loanFlows.push({ date: r.date, amount: -(r.emi + (r.gst ?? 0)) });
      interestPaid += r.interest;
      principalPaid += r.principal;
    }
    outstanding += linkedLoanOutstanding(loan, end, today);
    for (const c of loanCharges(loan, end)) {
      charges += c.amount;
      if (!c.financed) loanFlows.push({ date: c.date < first ? c.date : first, amount: -c.amount });
    }
  }

  const propertyXirr = xirr([...propertyFlows, { date: end, amount: exit }]);
  const equityXirr = model.loans.length ? xirr([...propertyFlows, ...loanFlows, { date: end, amount: exit - outstanding }]) : propertyXirr;
  return {
    value,
    totalCost: capital + running,
    allInCost: capital + running + interestPaid + charges,
    loanCharges: charges,
    capital,
    running,
    maintenance,
    otherUpkeep: running - maintenance,
    rent: sum(receipts, (r) => r.amount),
    loanOutstanding: sale ? 0 : outstanding,
    equity: sale ? value : value - outstanding,
    interestPaid,
    principalPaid,
    sale,
    propertyXirr,
    equityXirr,
  };
}

// ------------------------------------------------------------------ carry

export interface CarryMonth {
  rent: number;
  emi: number;
  interest: number;
  upkeep: number;
  net: number;
  emiCovered: number | null;
}

export interface CarryYear extends CarryMonth {
  fy: number;
}

const carry = (rent: number, emi: number, interest: number, upkeep: number): CarryMonth => ({
  rent,
  emi,
  interest,
  upkeep,
  net: rent - emi - upkeep,
  emiCovered: emi > 0 ? rent / emi : null,
});

/** What a month ("YYYY-MM") asks of the owner: rent in, EMIs and recurring upkeep (spread by period) out. */
export function monthlyCarry(model: PropertyModel, month: string): CarryMonth {
  const first = `${month}-01`;
  const last = addDays(addMonths(first, 1), -1);
  const rent = sum(rentReceipts(model.rents, last).filter((r) => r.date >= first), (r) => r.amount);
  const rows = model.loans.flatMap((loan) => loanSchedule(loan).filter((r) => isPaymentRow(r) && between(r.date, first, last)));
  let upkeep = 0;
  for (const e of model.entries) {
    if (!isRunningKind(e.kind) || !e.frequency || e.frequency === "once" || !e.date) continue;
    if (e.date > last || (e.end_date && e.end_date < first)) continue;
    const corrected = Object.prototype.hasOwnProperty.call(e.data.overrides, month);
    const amount = corrected ? e.data.overrides[month] : entryAmountOn(e, last);
    upkeep += (amount * model.share) / stepMonths(e.frequency);
  }
  return carry(rent, sum(rows, (r) => r.emi), sum(rows, (r) => r.interest), upkeep);
}

/** Carry by financial year up to a date, newest year first. */
export function carryByYear(model: PropertyModel, until: string): CarryYear[] {
  const years = new Map<number, { rent: number; emi: number; interest: number; upkeep: number }>();
  const at = (date: string) => {
    const fy = fyOf(date);
    let y = years.get(fy);
    if (!y) years.set(fy, (y = { rent: 0, emi: 0, interest: 0, upkeep: 0 }));
    return y;
  };
  for (const r of rentReceipts(model.rents, until)) at(r.date).rent += r.amount;
  for (const loan of model.loans) {
    for (const r of paymentsUntil(loan, until)) {
      at(r.date).emi += r.emi;
      at(r.date).interest += r.interest;
    }
  }
  for (const l of expandEntries(model.entries, until)) if (isRunningKind(l.kind)) at(l.date).upkeep += l.amount * model.share;
  return [...years.entries()].sort((a, b) => b[0] - a[0]).map(([fy, y]) => ({ fy, ...carry(y.rent, y.emi, y.interest, y.upkeep) }));
}

// ----------------------------------------------------------------- yields

export interface PropertyYields {
  value: number;
  capital: number;
  annualRent: number;
  annualUpkeep: number;
  grossYield: number | null;
  netYield: number | null;
  yieldOnCost: number | null;
  appreciation: number | null;
  rentGrowth: number | null;
  occupancyPct: number | null;
  vacantMonths: number;
  deposit: number;
  perArea: { cost: number; value: number; rent: number } | null;
}

const yearsFrom = (from: string, to: string) => daysBetween(from, to) / 365.25;

export function propertyYields(model: PropertyModel, today: string, area?: number | null): PropertyYields {
  const summary = propertySummary(model, today);
  const { value, capital } = summary;
  const yearAgo = addDays(addMonths(today, -12), 1);
  const rentNow = monthlyRent(model.rents, today);
  const lastYearRent = sum(rentReceipts(model.rents, today).filter((r) => r.date >= yearAgo), (r) => r.amount);
  const annualRent = rentNow > 0 ? 12 * rentNow : lastYearRent;
  const annualUpkeep =
    sum(expandEntries(model.entries, today).filter((l) => isRunningKind(l.kind) && l.date >= yearAgo), (l) => l.amount) * model.share;
  const net = annualRent - annualUpkeep;
  const withRent = annualRent > 0;

  const first = firstCapitalDate(expandEntries(model.entries, today));
  const held = first ? yearsFrom(first, today) : 0;
  const appreciation = !summary.sale && capital > 0 && value > 0 && held >= 1 ? (value / capital) ** (1 / held) - 1 : null;

  const occ = occupancy(model.rents, today);
  const firstTenancy = occ.spans.find((s) => !s.upcoming);
  let rentGrowth: number | null = null;
  if (firstTenancy) {
    const startRent = (firstTenancy.source.amount * periodsAYear(firstTenancy.source.frequency)) / 12;
    const years = yearsFrom(firstTenancy.start, today);
    if (rentNow > 0 && startRent > 0 && years >= 1) rentGrowth = (rentNow / startRent) ** (1 / years) - 1;
  }

  const a = numOf(area);
  return {
    value,
    capital,
    annualRent,
    annualUpkeep,
    grossYield: value > 0 && withRent ? annualRent / value : null,
    netYield: value > 0 && withRent ? net / value : null,
    yieldOnCost: capital > 0 && withRent ? net / capital : null,
    appreciation,
    rentGrowth,
    occupancyPct: occ.occupancyPct,
    vacantMonths: occ.vacantMonths,
    deposit: sum(occ.spans.filter((s) => s.current), (s) => numOf(s.source.meta.deposit)),
    perArea: a > 0 && model.share > 0 ? { cost: capital / model.share / a, value: value / model.share / a, rent: rentNow / a } : null,
  };
}

// -------------------------------------------------------------------- tax

/** The fifth of the interest paid before completion that a year may claim (five years from completion). */
export function preConstructionInterest(loans: ReadonlyArray<LoanData>, completedOn: string | null, fy: number): number {
  if (!completedOn) return 0;
  const done = fyOf(completedOn);
  if (fy < done || fy > done + 4) return 0;
  const before = fyEnd(done - 1);
  return sum(loans.filter(isHomeLoan), (loan) => sum(paymentsUntil(loan, before), (r) => r.interest)) / 5;
}

export interface HousePropertyTax {
  fy: number;
  regime: "old" | "new";
  use: string;
  rent: number;
  municipalTax: number;
  standardDeduction: number;
  interest: number;
  preConstruction: number;
  interestAllowed: number;
  income: number;
  setOff: number;
  carryForward: number;
  principal80c: number;
  stampDuty80c: number;
  notApplicable: string | null;
}

/** Income from house property for a financial year under either regime. */
export function housePropertyTax(model: PropertyModel, fy: number, regime: "old" | "new"): HousePropertyTax {
  const S = fyStart(fy);
  const E = fyEnd(fy);
  const use = model.use || "self_occupied";
  const complete = !model.completedOn || model.completedOn <= E;
  const land = /plot|land/i.test(model.kind);
  const inYear = expandEntries(model.entries, E).filter((l) => l.date >= S);
  const linesOf = (kind: string) => sum(inYear.filter((l) => l.kind === kind), (l) => l.amount) * model.share;
  const zero: HousePropertyTax = {
    fy,
    regime,
    use,
    rent: 0,
    municipalTax: 0,
    standardDeduction: 0,
    interest: 0,
    preConstruction: 0,
    interestAllowed: 0,
    income: 0,
    setOff: 0,
    carryForward: 0,
    principal80c: 0,
    stampDuty80c: regime === "old" && !land ? linesOf("stamp_registration") : 0,
    notApplicable: null,
  };
  if (land && use !== "let_out") return { ...zero, stampDuty80c: 0, notApplicable: NOT_HOUSE_PROPERTY };
  if (use === "under_construction" || !complete) return { ...zero, notApplicable: STILL_BUILDING };

  const rows = model.loans.filter(isHomeLoan).flatMap((loan) => paymentsUntil(loan, E, S));
  const interest = sum(rows, (r) => r.interest);
  const pre = preConstructionInterest(model.loans, model.completedOn, fy);
  const base = { ...zero, interest, preConstruction: pre, principal80c: regime === "old" ? sum(rows, (r) => r.principal) : 0 };

  if (use === "let_out") {
    const rent = sum(rentReceipts(model.rents, E).filter((r) => r.date >= S), (r) => r.amount);
    const municipalTax = linesOf("property_tax");
    const annualValue = Math.max(0, rent - municipalTax);
    const standardDeduction = STANDARD_DEDUCTION * annualValue;
    const interestAllowed = interest + pre;
    const income = annualValue - standardDeduction - interestAllowed;
    const loss = income < 0 ? -income : 0;
    const setOff = regime === "old" ? Math.min(loss, LOSS_SET_OFF_LIMIT) : 0;
    return {
      ...base,
      rent,
      municipalTax,
      standardDeduction,
      interestAllowed,
      income,
      setOff,
      carryForward: regime === "old" ? loss - setOff : 0,
    };
  }
  const interestAllowed = regime === "old" ? Math.min(interest + pre, SELF_OCCUPIED_INTEREST_LIMIT) : 0;
  return { ...base, interestAllowed, income: -interestAllowed, setOff: Math.min(interestAllowed, LOSS_SET_OFF_LIMIT) };
}

// ------------------------------------------------------------------ gains

export interface PropertyGain {
  sellDate: string;
  buyDate: string;
  long: boolean;
  netSale: number;
  cost: number;
  indexedCost: number;
  gain: number;
  indexedGain: number;
  taxFlat: number;
  taxIndexed: number | null;
  tax: number;
  chosen: "slab" | "indexed" | "flat";
}

const FMV_DATE = "2001-04-01";
const withCess = (x: number) => x * (1 + CESS);

/** The gain and tax on the recorded sale, or on a hypothetical one; null without a sale or a purchase. */
export function propertyGain(model: PropertyModel, slab: number, hypothetical?: { date: string; price: number; costs?: number }): PropertyGain | null {
  const lines = capitalLines(model.entries);
  const sale = hypothetical ? { date: hypothetical.date, price: hypothetical.price, costs: hypothetical.costs ?? 0 } : saleOf(lines);
  const buy = firstCapitalDate(lines);
  if (!sale || !buy) return null;

  let costLines: Pick<LedgerLine, "date" | "amount">[] = lines.filter((l) => isCapitalKind(l.kind) && l.date <= sale.date);
  if (model.fmv2001 !== null && buy < FMV_DATE) {
    costLines = [{ date: FMV_DATE, amount: model.fmv2001 }, ...costLines.filter((l) => l.date >= FMV_DATE)];
  }
  const saleIndex = costInflationIndex(sale.date);
  const cost = sum(costLines, (l) => l.amount) * model.share;
  const indexedCost = sum(costLines, (l) => (l.amount * saleIndex) / costInflationIndex(l.date)) * model.share;
  const netSale = (sale.price - sale.costs) * model.share;
  const gain = netSale - cost;
  const indexedGain = netSale - indexedCost;
  const long = sale.date > addMonths(buy, 24);
  const facts = { sellDate: sale.date, buyDate: buy, long, netSale, cost, indexedCost, gain, indexedGain };

  if (!long) {
    const tax = withCess(Math.max(0, gain) * slab);
    return { ...facts, taxFlat: tax, taxIndexed: null, tax, chosen: "slab" };
  }
  const indexed = withCess(Math.max(0, indexedGain) * 0.2);
  if (sale.date < NEW_RULES_FROM) return { ...facts, taxFlat: indexed, taxIndexed: indexed, tax: indexed, chosen: "indexed" };
  const flat = withCess(Math.max(0, gain) * 0.125);
  if (buy >= NEW_RULES_FROM) return { ...facts, taxFlat: flat, taxIndexed: null, tax: flat, chosen: "flat" };
  return indexed < flat
    ? { ...facts, taxFlat: flat, taxIndexed: indexed, tax: indexed, chosen: "indexed" }
    : { ...facts, taxFlat: flat, taxIndexed: indexed, tax: flat, chosen: "flat" };
}

// ---------------------------------------------------------- valuation flows

/** Money put in (+) and taken out (−) of a property, with the ledger's sign, for growth tracks. */
export function propertyMoney(model: PropertyModel, today: string): CashFlow[] {
  const lines = expandEntries(model.entries, today);
  const sale = saleOf(lines);
  const flows: CashFlow[] = lines
    .filter((l) => isCapitalKind(l.kind) || isRunningKind(l.kind))
    .map((l) => ({ date: l.date, amount: l.amount * model.share }));
  for (const r of rentReceipts(model.rents, sale ? sale.date : today)) flows.push({ date: r.date, amount: -r.amount });
  if (sale) flows.push({ date: sale.date, amount: -(sale.price - sale.costs) * model.share });
  return flows.sort(byDate);
}

/** What the property paid the family: rent received, less its running costs (negative); each one of `propertyMoney`'s flows. */
export function propertyIncome(model: PropertyModel, today: string): CashFlow[] {
  const lines = expandEntries(model.entries, today);
  const sale = saleOf(lines);
  const flows: CashFlow[] = lines.filter((l) => isRunningKind(l.kind)).map((l) => ({ date: l.date, amount: -l.amount * model.share }));
  for (const r of rentReceipts(model.rents, sale ? sale.date : today)) flows.push({ date: r.date, amount: r.amount });
  return flows.sort(byDate);
}

/** Capital put in and the sale taken out: no upkeep, no rent. */
export function propertyCash(model: PropertyModel, today: string): CashFlow[] {
  const lines = expandEntries(model.entries, today);
  const sale = saleOf(lines);
  const flows: CashFlow[] = lines.filter((l) => isCapitalKind(l.kind)).map((l) => ({ date: l.date, amount: l.amount * model.share }));
  if (sale) flows.push({ date: sale.date, amount: -(sale.price - sale.costs) * model.share });
  return flows.sort(byDate);
}
