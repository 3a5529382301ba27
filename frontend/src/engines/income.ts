/**
 * Regular and one-off income as dated amounts: the amount in force, due
 * dates, month totals with corrections, and for rent the escalation of an
 * agreement, the next raise, occupancy and the rent received.
 */
import { addDays, addMonths, daysBetween } from "./dates";
import { numOf, scheduleDates } from "./deposits";
import { readJsonObject } from "./json";

export const INCOME_KINDS = [
  { value: "salary", label: "Salary" },
  { value: "bonus", label: "Bonus" },
  { value: "rent", label: "Rent" },
  { value: "pension", label: "Pension" },
  { value: "business", label: "Business / freelance" },
  { value: "other", label: "Other" },
] as const;

export const INCOME_FREQUENCIES = [
  { value: "monthly", label: "Monthly" },
  { value: "quarterly", label: "Quarterly" },
  { value: "half-yearly", label: "Half-yearly" },
  { value: "yearly", label: "Yearly" },
  { value: "once", label: "One-off" },
] as const;

const PERIODS_A_YEAR: Readonly<Record<string, number>> = { monthly: 12, quarterly: 4, "half-yearly": 2, yearly: 1 };
export const periodsAYear = (frequency: string) => PERIODS_A_YEAR[frequency] ?? 12;

export interface IncomeRowLike {
  id: number;
  member_id: number | null;
  kind: string;
  name: string;
  amount: unknown;
  frequency: string | null;
  start: string | null;
  end_date: string | null;
  data: unknown;
}

export interface Raise {
  from: string;
  amount: number;
}

export interface Income {
  id: number;
  memberId: number | null;
  kind: string;
  name: string;
  amount: number;
  frequency: string;
  start: string | null;
  end: string | null;
  raises: Raise[];
  overrides: Record<string, unknown>;
  meta: Record<string, unknown>;
}

/** A JSON object column or value read leniently: anything else is {}. */
export function parseIncome(row: IncomeRowLike): Income {
  const meta = readJsonObject(row.data);
  const raises = (Array.isArray(meta.raises) ? meta.raises : [])
    .filter((r): r is Record<string, unknown> => !!r && typeof r === "object" && typeof r.from === "string" && r.from !== "")
    .map((r) => ({ from: r.from as string, amount: numOf(r.amount) }));
  const overrides = meta.overrides && typeof meta.overrides === "object" && !Array.isArray(meta.overrides) ? (meta.overrides as Record<string, unknown>) : {};
  return {
    id: row.id,
    memberId: row.member_id,
    kind: row.kind,
    name: row.name,
    amount: numOf(row.amount),
    frequency: row.frequency || "monthly",
    start: row.start || null,
    end: row.end_date || null,
    raises,
    overrides,
    meta,
  };
}

export function amountOn(income: Income, date: string): number {
  let best: Raise | null = null;
  for (const r of income.raises) {
    if (r.from <= date && (!best || r.from >= best.from)) best = r;
  }
  return best ? best.amount : income.amount;
}

export function occurrences(income: Income, until: string): string[] {
  if (!income.start) return [];
  const cutoff = income.end && income.end < until ? income.end : until;
  if (income.start > cutoff) return [];
  if (income.frequency === "once") return [income.start];
  return scheduleDates(income.start, income.frequency, cutoff);
}

const hasOverride = (income: Income, month: string) => Object.prototype.hasOwnProperty.call(income.overrides, month);

export function amountInMonth(income: Income, month: string, limit?: string): number {
  if (hasOverride(income, month)) return numOf(income.overrides[month]);
  const monthEnd = `${month}-31`;
  const until = limit && limit < monthEnd ? limit : monthEnd;
  return occurrences(income, until)
    .filter((d) => d.slice(0, 7) === month)
    .reduce((s, d) => s + amountOn(income, d), 0);
}

export interface MonthItem {
  id: number;
  name: string;
  kind: string;
  memberId: number | null;
  amount: number;
  corrected: boolean;
}

export function incomeByMonth(incomes: ReadonlyArray<Income>, months: ReadonlyArray<string>, limit?: string): Map<string, { total: number; items: MonthItem[] }> {
  const out = new Map<string, { total: number; items: MonthItem[] }>();
  for (const month of months) {
    const items: MonthItem[] = [];
    for (const income of incomes) {
      const amount = amountInMonth(income, month, limit);
      const corrected = hasOverride(income, month);
      if (amount === 0 && !corrected) continue;
      items.push({ id: income.id, name: income.name, kind: income.kind, memberId: income.memberId, amount, corrected });
    }
    out.set(month, { total: items.reduce((s, i) => s + i.amount, 0), items });
  }
  return out;
}

export function rentReceipts(rents: ReadonlyArray<Income>, until: string): { date: string; amount: number }[] {
  const out: { date: string; amount: number }[] = [];
  for (const rent of rents) {
    const seen = new Set<string>();
    for (const d of occurrences(rent, until)) {
      const month = d.slice(0, 7);
      if (hasOverride(rent, month)) {
        if (seen.has(month)) continue;
        seen.add(month);
        out.push({ date: d, amount: numOf(rent.overrides[month]) });
      } else {
        out.push({ date: d, amount: amountOn(rent, d) });
      }
    }
  }
  return out.filter((r) => r.amount > 0).sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** To the nearest 100 rupees, halves up. */
const nearestHundred = (x: number) => Math.floor(x / 100 + 0.5) * 100;

export function escalationRaises(start: string | null, amount: number, pct: number, months: number, until: string): Raise[] {
  if (!start || !(amount > 0) || !(pct > 0) || !(months > 0)) return [];
  const out: Raise[] = [];
  let current = amount;
  for (let k = 1; k <= 199; k++) {
    const from = addMonths(start, k * months);
    if (from > until) break;
    current = nearestHundred(current * (1 + pct / 100));
    out.push({ from, amount: current });
  }
  return out;
}

export function rentSteps(income: Income): { from: string | null; amount: number; pct: number | null }[] {
  const steps = [{ from: income.start, amount: income.amount }, ...[...income.raises].sort((a, b) => (a.from < b.from ? -1 : a.from > b.from ? 1 : 0))];
  return steps.map((s, i) => ({
    ...s,
    pct: i === 0 || !(steps[i - 1].amount > 0) ? null : s.amount / steps[i - 1].amount - 1,
  }));
}

export function nextRaise(income: Income, today: string): { from: string; amount: number; fromAgreement: boolean; overdue?: boolean } | null {
  if (income.end && income.end <= today) return null;
  const recorded = income.raises.filter((r) => r.from > today).sort((a, b) => (a.from < b.from ? -1 : 1))[0];
  if (recorded) return { from: recorded.from, amount: recorded.amount, fromAgreement: false };
  const pct = numOf(income.meta.escalation_pct);
  const months = numOf(income.meta.escalation_months);
  if (!(pct > 0) || !(months > 0)) return null;
  const steps = rentSteps(income);
  const last = steps[steps.length - 1];
  if (!last.from) return null;
  const from = addMonths(last.from, months);
  if (income.end && income.end < from) return null;
  return { from, amount: nearestHundred(last.amount * (1 + pct / 100)), fromAgreement: true, overdue: from <= today };
}

export function monthsSpan(from: string, to: string): number {
  return (daysBetween(from, to) + 1) / 30.4375;
}

export interface RentSpan {
  source: Income;
  start: string;
  end: string | null;
  current: boolean;
  upcoming: boolean;
}
export interface VacancyGap {
  from: string;
  to: string;
  months: number;
  open: boolean;
}

export function occupancy(
  rents: ReadonlyArray<Income>,
  today: string,
): { spans: RentSpan[]; gaps: VacancyGap[]; occupancyPct: number | null; vacantMonths: number } {
  const spans: RentSpan[] = rents
    .filter((r) => r.frequency !== "once" && r.start)
    .map((r) => ({
      source: r,
      start: r.start!,
      end: r.end,
      current: r.start! <= today && (!r.end || r.end > today),
      upcoming: r.start! > today,
    }))
    .sort((a, b) => (a.start < b.start ? -1 : a.start > b.start ? 1 : 0));
  const started = spans.filter((s) => !s.upcoming);
  if (!started.length) return { spans, gaps: [], occupancyPct: null, vacantMonths: 0 };
  const reach = (s: RentSpan) => (s.end && s.end < today ? s.end : today);
  const gaps: VacancyGap[] = [];
  let covered = reach(started[0]);
  for (const s of started.slice(1)) {
    const dayAfter = addDays(covered, 1);
    if (s.start > dayAfter) {
      const to = addDays(s.start, -1);
      gaps.push({ from: dayAfter, to, months: monthsSpan(dayAfter, to), open: false });
    }
    const end = reach(s);
    if (end > covered) covered = end;
  }
  if (covered < today) {
    const from = addDays(covered, 1);
    gaps.push({ from, to: today, months: monthsSpan(from, today), open: true });
  }
  const vacantMonths = gaps.reduce((s, g) => s + g.months, 0);
  const span = monthsSpan(started[0].start, today);
  return { spans, gaps, occupancyPct: span > 0 ? Math.max(0, 1 - vacantMonths / span) : null, vacantMonths };
}

export function monthlyRent(rents: ReadonlyArray<Income>, date: string): number {
  return rents
    .filter((r) => r.frequency !== "once" && r.start && r.start <= date && (!r.end || r.end > date))
    .reduce((s, r) => s + (amountOn(r, date) * periodsAYear(r.frequency)) / 12, 0);
}

/** The raises list with one more raise: any raise of the same date is replaced. */
export function withRaise(meta: Record<string, unknown>, from: string, amount: number): Record<string, unknown> {
  const raises = (Array.isArray(meta.raises) ? (meta.raises as Record<string, unknown>[]) : []).filter((r) => !r || r.from !== from);
  const next = [...raises, { from, amount }].sort((a, b) => {
    const x = String((a as Record<string, unknown>)?.from ?? "");
    const y = String((b as Record<string, unknown>)?.from ?? "");
    return x < y ? -1 : x > y ? 1 : 0;
  });
  return { ...meta, raises: next };
}
