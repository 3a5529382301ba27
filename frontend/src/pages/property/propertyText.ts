/** Wording the property page shares between its panels: frequencies, month counts, amount hints. */
import { fmtMonth } from "@/engines/dates";
import { amountOn, type Income, rentSteps } from "@/engines/income";
import { inr, parseAmount } from "@/engines/money";
import { count } from "@/engines/plural";

export const RENT_FREQUENCY_WORDS: Readonly<Record<string, string>> = {
  monthly: "a month",
  quarterly: "a quarter",
  "half-yearly": "every six months",
  yearly: "a year",
};

export const COST_FREQUENCY_WORDS: Readonly<Record<string, string>> = {
  monthly: "a month",
  quarterly: "a quarter",
  yearly: "a year",
};

export const COST_FREQUENCIES: ReadonlyArray<{ value: string; label: string }> = [
  { value: "", label: "One-off" },
  { value: "monthly", label: "Every month" },
  { value: "quarterly", label: "Every quarter" },
  { value: "yearly", label: "Every year" },
];

/** An agreement is flagged for renewal this many days before it ends. */
export const LEASE_NOTICE_DAYS = 60;

export const rentWords = (frequency: string | null | undefined) => RENT_FREQUENCY_WORDS[frequency ?? ""] ?? "a month";

/** "under a month", "1 month", "7 months". */
export function monthsText(months: number): string {
  const n = Math.round(months);
  if (n < 1) return "under a month";
  return count(n, "month");
}

/** "= ₹25,000" once a typed amount reaches a thousand, so lakhs and crores can be checked at a glance. */
export function amountHint(text: string, otherwise: string): string {
  const value = parseAmount(text);
  return value !== null && value >= 1000 ? `= ${inr(value)}` : otherwise;
}

/** "₹25,000 to ₹27,600 a month", or one amount when the rent never changed. */
export function rentRange(rent: Income): string {
  const steps = rentSteps(rent);
  const first = steps[0].amount;
  const last = steps[steps.length - 1].amount;
  const words = rentWords(rent.frequency);
  return steps.length > 1 ? `${inr(first)} to ${inr(last)} ${words}` : `${inr(first)} ${words}`;
}

/** "Mar 2024 to Jun 2024 · 4 months" of an empty spell. */
export function vacancyText(from: string, to: string, months: number): string {
  const span = fmtMonth(from) === fmtMonth(to) ? fmtMonth(from) : `${fmtMonth(from)} to ${fmtMonth(to)}`;
  return `Empty · ${span} · ${monthsText(months)}`;
}

/** The rent asked today, or a coming tenancy's first rent. */
export function rentNow(rent: Income, today: string, upcoming: boolean): number {
  return upcoming ? rent.amount : amountOn(rent, today);
}

