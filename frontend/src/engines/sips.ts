/**
 * Systematic investment plans: when instalments fall due and for how much,
 * how expected instalments pair with the purchases a statement reports,
 * and spotting a monthly plan in a fund's purchase history.
 */
import { readJsonObject } from "./json";
import { addDays, addMonths, daysBetween } from "./dates";

export type SipFrequency = "monthly" | "quarterly" | "weekly";
export type SipStatus = "active" | "paused" | "stopped";

export const SIP_FREQUENCIES: ReadonlyArray<{ value: SipFrequency; label: string }> = [
  { value: "monthly", label: "Monthly" },
  { value: "quarterly", label: "Quarterly" },
  { value: "weekly", label: "Weekly" },
];

const MONTHS_PER_STEP: Readonly<Record<string, number>> = { monthly: 1, quarterly: 3 };
const MAX_STEPS = 2000;

export interface SipPlan {
  id: number;
  instrumentId: number;
  memberId: number;
  folio: string | null;
  amount: number;
  frequency: SipFrequency;
  day: number;
  start: string;
  end: string | null;
  status: SipStatus;
  generatedThrough: string | null;
  /** Yearly increase as a fraction (0.1 = 10 % more each year). */
  stepUp: number;
}

const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : Number.NaN);

/** A `sips` row as the page reads it, defaults filled in. */
export function sipFromRow(row: Record<string, unknown>): SipPlan {
  const amount = num(row.amount);
  const day = num(row.day);
  const stepUp = num(readJsonObject(row.data).stepUp);
  const frequency = String(row.frequency ?? "");
  const status = String(row.status ?? "");
  return {
    id: Number(row.id),
    instrumentId: Number(row.instrument_id),
    memberId: Number(row.member_id),
    folio: typeof row.folio === "string" && row.folio ? row.folio : null,
    amount: Number.isNaN(amount) ? 0 : amount,
    frequency: frequency in MONTHS_PER_STEP || frequency === "weekly" ? (frequency as SipFrequency) : "monthly",
    day: Number.isNaN(day) || day === 0 ? 1 : day,
    start: String(row.start ?? ""),
    end: typeof row.end_date === "string" && row.end_date ? row.end_date : null,
    status: status === "paused" || status === "stopped" ? status : "active",
    generatedThrough: typeof row.generated_through === "string" && row.generated_through ? row.generated_through : null,
    stepUp: Number.isNaN(stepUp) ? 0 : stepUp,
  };
}

type Schedule = Pick<SipPlan, "frequency" | "day" | "start" | "end">;

const dayOf = (date: string) => Number(date.slice(8, 10));

/** Weekly plans start on their start date; others on their day (1…28) of the start month, or the next. */
export function firstInstalment(plan: Schedule): string {
  if (plan.frequency === "weekly") return plan.start;
  const d = Math.min(28, Math.max(1, Math.trunc(plan.day) || 1));
  const date = `${plan.start.slice(0, 8)}${String(d).padStart(2, "0")}`;
  return date < plan.start ? addMonths(date, 1) : date;
}

/** Instalment dates from `from` to `to` (both inclusive), never past the plan's end. */
export function instalmentDates(plan: Schedule, from: string, to: string): string[] {
  const last = plan.end && plan.end < to ? plan.end : to;
  const first = firstInstalment(plan);
  const months = MONTHS_PER_STEP[plan.frequency] ?? 1;
  const out: string[] = [];
  for (let n = 0; n < MAX_STEPS; n++) {
    const date = plan.frequency === "weekly" ? addDays(first, 7 * n) : addMonths(first, n * months);
    if (date > last) break;
    if (date >= from) out.push(date);
  }
  return out;
}

/** The amount of the instalment on a date, stepped up once per whole year since the first one. */
export function instalmentAmount(plan: Schedule & Pick<SipPlan, "amount" | "stepUp">, date: string): number {
  if (!plan.stepUp) return plan.amount;
  const first = firstInstalment(plan);
  const whole =
    (Number(date.slice(0, 4)) - Number(first.slice(0, 4))) * 12 +
    (Number(date.slice(5, 7)) - Number(first.slice(5, 7))) -
    (dayOf(date) < dayOf(first) ? 1 : 0);
  const years = Math.max(0, Math.floor(whole / 12));
  return Math.round(plan.amount * (1 + plan.stepUp) ** years);
}

export interface Instalment {
  date: string;
  amount: number;
}

/** Instalments after the plan's mark (or from its start) up to `through`; none unless active. */
export function dueInstalments(plan: SipPlan, through: string): Instalment[] {
  if (plan.status !== "active") return [];
  const from = plan.generatedThrough ? addDays(plan.generatedThrough, 1) : plan.start;
  return instalmentDates(plan, from, through).map((date) => ({ date, amount: instalmentAmount(plan, date) }));
}

/** The first instalment after a date, looked for over the next four months. */
export function nextInstalment(plan: SipPlan, after: string): Instalment | null {
  if (plan.status !== "active") return null;
  const date = instalmentDates(plan, addDays(after, 1), addMonths(after, 4))[0];
  return date ? { date, amount: instalmentAmount(plan, date) } : null;
}

// ---------------------------------------------------------- reconciliation

/** What matching needs of a transaction: amounts in rupees, in the ledger's sign. */
export interface SipTxn {
  date: string;
  amount: number;
  folio: string | null;
  units?: number | null;
  type?: string | null;
}

const NOT_PURCHASES = new Set(["bonus", "dividend_reinvest", "switch_in", "opening", "demerger_in"]);

/** Money actually paid for units, as opposed to units that arrived some other way. */
export function isRealPurchase(t: SipTxn): boolean {
  return Number(t.units) > 0 && t.amount > 0 && !NOT_PURCHASES.has(String(t.type ?? ""));
}

export interface Reconciliation<E, R> {
  matched: Array<{ auto: E; real: R }>;
  changed: Array<{ auto: E; real: R }>;
  missed: E[];
  pending: E[];
}

export interface Period {
  from: string;
  to: string;
}

const PAIR_DAYS = 7;
const SAME_AMOUNT = 0.02;

/**
 * Pairs each expected instalment (in date order) with the closest unused
 * real purchase of the same folio within a week; an unpaired one is missed
 * when the period covers its date, else still pending.
 */
export function reconcileInstalments<E extends SipTxn, R extends SipTxn>(
  expected: ReadonlyArray<E>,
  real: ReadonlyArray<R>,
  period: Period,
): Reconciliation<E, R> {
  const candidates = real.filter(isRealPurchase);
  const used = new Set<number>();
  const out: Reconciliation<E, R> = { matched: [], changed: [], missed: [], pending: [] };
  const ordered = [...expected].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  for (const auto of ordered) {
    let best = -1;
    let bestScore = Infinity;
    let bestDiff = 0;
    candidates.forEach((r, i) => {
      if (used.has(i)) return;
      if (auto.folio && r.folio && auto.folio !== r.folio) return;
      const days = Math.abs(daysBetween(auto.date, r.date));
      if (days > PAIR_DAYS) return;
      const diff = Math.abs(r.amount - auto.amount) / Math.max(1, auto.amount);
      const score = days + (diff <= SAME_AMOUNT ? 0 : 100) + diff;
      if (score < bestScore) [best, bestScore, bestDiff] = [i, score, diff];
    });
    if (best >= 0) {
      used.add(best);
      (bestDiff <= SAME_AMOUNT ? out.matched : out.changed).push({ auto, real: candidates[best] });
    } else if (period.from && period.to && auto.date >= period.from && auto.date <= period.to) {
      out.missed.push(auto);
    } else {
      out.pending.push(auto);
    }
  }
  return out;
}

// ------------------------------------------------------------- detection

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const monthIndex = (date: string) => Number(date.slice(0, 4)) * 12 + Number(date.slice(5, 7)) - 1;

/** A monthly plan seen in a fund's purchases: three or more consecutive months with a purchase. */
export function detectMonthlySip(txns: ReadonlyArray<SipTxn>): { amount: number; day: number; since: string } | null {
  const buys = txns
    .filter((t) => (t.type === "sip" || t.type === "buy") && isRealPurchase(t))
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  if (buys.length < 3) return null;
  const months = [...new Set(buys.map((t) => monthIndex(t.date)))];
  let bestStart = 0;
  let bestLen = 0;
  let runStart = 0;
  for (let i = 0; i < months.length; i++) {
    if (i > 0 && months[i] !== months[i - 1] + 1) runStart = i;
    const len = i - runStart + 1;
    if (len >= bestLen) [bestStart, bestLen] = [runStart, len];
  }
  if (bestLen < 3) return null;
  const firstMonth = months[bestStart];
  const lastMonth = months[bestStart + bestLen - 1];
  const recent = buys.filter((t) => monthIndex(t.date) <= lastMonth).slice(-3);
  return {
    amount: Math.round(median(recent.map((t) => t.amount))),
    day: Math.min(28, median(recent.map((t) => dayOf(t.date)))),
    since: (buys.find((t) => monthIndex(t.date) === firstMonth) ?? buys[0]).date,
  };
}
