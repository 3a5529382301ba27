/**
 * The arithmetic and the checks of the renew, redeem and correct-term
 * dialogs, apart from their forms: what each proposes, what it refuses
 * and with what words, and the data each writes.
 */
import { readNumber } from "@/engines/catalog";
import { addMonths, todayIso } from "@/engines/dates";
import { payoutTds, tdsPolicy, valueAfterTds, type DepositTerm, type TdsPolicy } from "@/engines/deposits";
import { inr, parseAmount } from "@/engines/money";
import { count } from "@/engines/plural";

type Data = Record<string, unknown>;

const str = (v: unknown) => (typeof v === "string" ? v : "");
const DAY_COUNTS = ["actual_366", "actual_365", "periodic"];

/** What the texts call the deposit and who pays it. */
export function depositWords(type: string): { word: string; payer: string } {
  return type === "small_saving" ? { word: "deposit", payer: "the post office" } : { word: "FD", payer: "the bank" };
}

/** The running term as stored, with the day count in force (its own, else the bank's published one). */
export function currentTerm(data: Data): DepositTerm {
  const own = DAY_COUNTS.includes(str(data.day_count)) ? str(data.day_count) : DAY_COUNTS.includes(str(data._day_count)) ? str(data._day_count) : "";
  return {
    principal: data.principal,
    rate: data.rate,
    start: str(data.start),
    maturity: str(data.maturity),
    compounding: str(data.compounding) || undefined,
    payout: str(data.payout) || undefined,
    payout_freq: str(data.payout_freq) || undefined,
    simple_payout: data.simple_payout === true,
    ...(own ? { day_count: own } : {}),
  };
}

/** Whole months from start to maturity (one less when the day falls short), at least 1; 12 without both dates. */
export function termMonths(start: string, maturity: string): number {
  if (!start || !maturity) return 12;
  let m = (Number(maturity.slice(0, 4)) - Number(start.slice(0, 4))) * 12 + Number(maturity.slice(5, 7)) - Number(start.slice(5, 7));
  if (Number(maturity.slice(8, 10)) < Number(start.slice(8, 10))) m--;
  return Math.max(1, m);
}

const tdsFromDeposit = (p: TdsPolicy) => p.from === "deposit" && p.rate > 0;

/** What the old term paid and the TDS cut, on a renewal date, in whole rupees. */
export function renewalAmounts(data: Data, date: string): { received: number; tds: number } {
  const term = currentTerm(data);
  if (term.payout === "payout") return { received: Math.round(readNumber(term.principal)), tds: 0 };
  const v = valueAfterTds(term, date, tdsPolicy(data));
  return { received: Math.round(v.value), tds: Math.round(v.tds) };
}

export function proposedRenewalDate(data: Data, today = todayIso()): string {
  return str(data.maturity) || today;
}

export interface RenewInput {
  date: string;
  received: string;
  tds: string;
  amount: string;
  rate: string;
  maturity: string;
}

export function renewHints(type: string, data: Data, v: RenewInput) {
  const { payer, word } = depositWords(type);
  const policy = tdsPolicy(data);
  const term = currentTerm(data);
  const payout = term.payout === "payout";
  const received = parseAmount(v.received) ?? 0;
  const amount = parseAmount(v.amount);
  const tds = parseAmount(v.tds) ?? 0;
  let amountHint = "";
  if (amount !== null) {
    const diff = Math.round(amount - received);
    amountHint = diff === 0 ? "Full amount rolled over" : diff > 0 ? `Adds ${inr(diff)}` : `Withdraws ${inr(-diff)}`;
  }
  let tdsHint = "";
  if (payout) {
    const already = v.date ? payoutTds(term, v.date, policy) : 0;
    tdsHint = already >= 1 ? `${inr(already)} TDS on payouts is already counted. Enter only TDS taken at maturity.` : "Only TDS taken at maturity, not from payouts";
  } else {
    const interest = received + tds - readNumber(term.principal);
    if (interest > 0) tdsHint = `Interest earned ${inr(interest)}${tds > 0 ? ` · TDS ${((tds / interest) * 100).toFixed(1)}%` : ""}`;
    else if (policy.from !== "deposit") tdsHint = "None expected for this account";
  }
  const months = v.date && v.maturity > v.date ? termMonths(v.date, v.maturity) : 0;
  return {
    receivedLabel: "Received at maturity (₹)",
    receivedHint: tdsFromDeposit(policy) ? `After TDS, as ${payer} shows it` : "What the old term paid out",
    tdsLabel: payout ? "TDS taken at maturity (₹)" : "TDS deducted in this term (₹)",
    tdsHint,
    amountLabel: `Amount in the new ${word} (₹)`,
    amountHint,
    maturityHint: months ? count(months, "month") : "",
  };
}

export function validateRenew(type: string, data: Data, v: RenewInput): Partial<Record<keyof RenewInput, string>> {
  const { word } = depositWords(type);
  const e: Partial<Record<keyof RenewInput, string>> = {};
  const start = str(data.start);
  if (!v.date) e.date = "Enter the date";
  else if (start && v.date < start) e.date = `Can't be before the ${word} started`;
  const received = parseAmount(v.received);
  if (received === null || !(received > 0)) e.received = "Enter the amount";
  if (v.tds.trim()) {
    const tds = parseAmount(v.tds);
    if (tds === null) e.tds = "Enter a number";
    else if (tds < 0) e.tds = "Can't be negative";
  }
  const amount = parseAmount(v.amount);
  if (amount === null || !(amount > 0)) e.amount = "Enter the amount";
  const rate = parseAmount(v.rate);
  if (!v.rate.trim() || rate === null) e.rate = "Enter the new rate";
  else if (rate < 0) e.rate = "The rate can't be negative";
  else if (rate > 50) e.rate = `${rate}% looks high. Did you mean ${(rate / 10).toFixed(2)}%?`;
  if (!v.maturity) e.maturity = "Required";
  else if (v.date && !(v.maturity > v.date)) e.maturity = "Must be after the renewal date";
  return e;
}

const TERM_KEYS = ["principal", "rate", "start", "maturity", "compounding", "payout", "payout_freq"];

/** The stored data with the running term moved into the history and the new term in its place. */
export function renewedData(stored: Data, v: RenewInput): Data {
  const past: Data = {};
  for (const k of TERM_KEYS) if (stored[k] !== undefined) past[k] = stored[k];
  const received = parseAmount(v.received) ?? 0;
  const tds = parseAmount(v.tds) ?? 0;
  const history = Array.isArray(stored.history) ? [...(stored.history as unknown[])] : [];
  history.push({ ...past, maturity_value: received + tds, tds, renewed_on: v.date });
  return { ...stored, history, principal: parseAmount(v.amount) ?? 0, rate: parseAmount(v.rate) ?? 0, start: v.date, maturity: v.maturity };
}

export function newMaturity(data: Data, date: string): string {
  return date ? addMonths(date, termMonths(str(data.start), str(data.maturity))) : "";
}

// ---------------------------------------------------------------- redeem

export function proposedRedeemDate(data: Data, today = todayIso()): string {
  const m = str(data.maturity);
  return m && m < today ? m : today;
}

export function redeemAmount(data: Data, date: string): number {
  return Math.round(valueAfterTds(currentTerm(data), date, tdsPolicy(data)).value);
}

export function redeemHint(type: string, data: Data, date: string): string {
  const { payer } = depositWords(type);
  const policy = tdsPolicy(data);
  const withTds = tdsFromDeposit(policy) && str(data.payout) !== "payout";
  const maturity = str(data.maturity);
  if (date && maturity && date < maturity) return `Closed early: enter what ${payer} paid after the penalty${withTds ? " and TDS" : ""}`;
  return withTds ? `After TDS, as ${payer} shows it` : "";
}

export function validateRedeem(type: string, data: Data, date: string, amount: string): { date?: string; amount?: string } {
  const { word } = depositWords(type);
  const e: { date?: string; amount?: string } = {};
  const start = str(data.start);
  if (!date) e.date = "Enter the date";
  else if (start && date < start) e.date = `Can't be before the ${word} started`;
  const n = parseAmount(amount);
  if (n === null || !(n > 0)) e.amount = "Enter the amount";
  return e;
}

export const redeemedData = (stored: Data, date: string, amount: string): Data => ({
  ...stored,
  closed: { date, amount: parseAmount(amount) ?? 0 },
});
