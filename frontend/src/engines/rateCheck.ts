/**
 * How a fixed deposit's rates compare with the banks' rate cards: whether
 * each term took the best rate on offer the day it started, what rolling
 * the same money at one fixed length would have made, and which length
 * pays the most at the coming renewal. General rates for the smallest
 * amount band; interest reinvested; tax and penalties left out.
 */
import { addMonths, daysBetween, yearsBetween } from "./dates";
import { growthFactor, type TermRecord } from "./deposits";
import {
  addTenor,
  bestSlab,
  cardInForce,
  cardUnconfirmed,
  newestCard,
  slabCovers,
  tenorLabel,
  type Bank,
  type CardScheme,
  type RateCard,
  type RateSlab,
} from "./rateCards";

/**
 * Rates this close count as the same: a card at 7.10 and a deposit at 7.05
 * took the same offer (banks quote in steps of 0.05, and a passbook may
 * print the rate rounded either way).
 */
export const RATE_MARGIN = 0.05;
const EPS = 1e-9;
export const ROLL_LENGTHS = ["1y", "2y", "3y", "5y"] as const;
/** A card older than this on the day it is used may have been revised. */
export const STALE_DAYS = 120;

/** A card this much older than the day it is compared on may no longer be what the bank pays. */
export const CARD_CURRENT_MONTHS = 12;

/** The last day a card is known to have been in force: its `seen_until` when later than its start. */
export const cardSeen = (card: RateCard) => (card.seen_until && card.seen_until > card.effective ? card.seen_until : card.effective);

/**
 * A card that cannot stand for the bank's rates on `date`: past the day it
 * was last seen in force, or, never seen again, started more than a year
 * before. A card seen in force on or after the date is current however old.
 */
export function cardOutdated(card: RateCard, date: string): boolean {
  if (cardUnconfirmed(card, date)) return true;
  if (card.seen_until && card.seen_until >= date) return false;
  return addMonths(card.effective, CARD_CURRENT_MONTHS) < date;
}

export type Verdict = "no_card" | "below_card" | "longer_paid_more" | "elsewhere_more" | "best";

export interface TermCheck {
  index: number;
  start: string;
  maturity: string;
  rate: number;
  card: RateCard | null;
  cardRate: number | null;
  bestOnCard: { slab: RateSlab; rate: number } | null;
  elsewhere: { bank: Bank; card: RateCard; rate: number; unconfirmed: boolean } | null;
  unconfirmed: boolean;
  /** The bank's own card may no longer have been what it paid on the start (`cardOutdated`). */
  outdated: boolean;
  verdict: Verdict;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
const num = (v: unknown) => {
  const n = typeof v === "number" ? v : Number(String(v ?? "").replace(/,/g, ""));
  return Number.isFinite(n) ? n : 0;
};

/** The slab with the highest rate among those reaching at least a year from the start (first of equals). */
function bestYearOrLonger(card: RateCard, start: string): RateSlab | null {
  const year = addTenor(start, "1y");
  let best: RateSlab | null = null;
  for (const s of card.slabs) if (addTenor(start, s.to) >= year && (!best || s.rate > best.rate)) best = s;
  return best;
}

export function checkTerm(
  index: number,
  term: { start?: unknown; maturity?: unknown; rate?: unknown },
  bank: Bank,
  scheme: CardScheme,
  banks: ReadonlyArray<Bank>,
): TermCheck {
  const start = str(term.start);
  const maturity = str(term.maturity);
  const rate = num(term.rate);
  const card = start ? cardInForce(bank, scheme, start) : null;
  const none: TermCheck = { index, start, maturity, rate, card, cardRate: null, bestOnCard: null, elsewhere: null, unconfirmed: false, outdated: false, verdict: "no_card" };
  if (!card || !maturity) return { ...none, card: null };
  const cardRate = bestSlab(card, start, maturity)?.rate ?? null;
  const longest = bestYearOrLonger(card, start);
  const bestOnCard = longest ? { slab: longest, rate: longest.rate } : null;
  let elsewhere: TermCheck["elsewhere"] = null;
  for (const other of banks) {
    if (other.bank === bank.bank) continue;
    const c = cardInForce(other, scheme, start);
    // A bank whose card may have changed by then says nothing about what it paid that day.
    const s = c && !cardOutdated(c, start) ? bestSlab(c, start, maturity) : null;
    if (c && s && (!elsewhere || s.rate > elsewhere.rate)) elsewhere = { bank: other, card: c, rate: s.rate, unconfirmed: cardUnconfirmed(c, start) };
  }
  let verdict: Verdict = "best";
  if (cardRate !== null && cardRate - rate > RATE_MARGIN + EPS) verdict = "below_card";
  else if (bestOnCard && bestOnCard.rate - Math.max(rate, cardRate ?? 0) > RATE_MARGIN + EPS) verdict = "longer_paid_more";
  else if (elsewhere && elsewhere.rate - rate > RATE_MARGIN + EPS) verdict = "elsewhere_more";
  return { index, start, maturity, rate, card, cardRate, bestOnCard, elsewhere, unconfirmed: cardUnconfirmed(card, start), outdated: cardOutdated(card, start), verdict };
}

/** The amount rolled at one length from `from` until `until` on the bank's cards; null when a roll finds no card or slab. */
export function rollDeposit(
  amount: number,
  from: string,
  until: string,
  length: string,
  bank: Bank,
  scheme: CardScheme,
  compounding: string,
  newestEffective: string | null,
  dayCount?: string,
): { value: number; stale: number } | null {
  let value = amount;
  let stale = 0;
  let date = from;
  for (let i = 0; i < 100 && date < until; i++) {
    const end = addTenor(date, length);
    if (!(end > date)) return null;
    const card = cardInForce(bank, scheme, date);
    const slab = card ? bestSlab(card, date, end) : null;
    if (!card || !slab) return null;
    if (card.seen_until ? date > card.seen_until : card.effective === newestEffective && daysBetween(card.effective, date) > STALE_DAYS) stale++;
    value *= growthFactor(slab.rate / 100, date, end < until ? end : until, compounding, dayCount);
    date = end;
  }
  return { value, stale };
}

export interface Strategy {
  key: string;
  label: string;
  value: number;
  staleRolls: number;
}

export interface HoldingComparison {
  asOf: string;
  actual: number | null;
  strategies: Strategy[];
  skipped: "no_terms" | "payout" | "withdrawal" | "no_card" | null;
}

export function compareHolding(terms: ReadonlyArray<TermRecord>, bank: Bank, scheme: CardScheme, today: string): HoldingComparison {
  const last = terms[terms.length - 1];
  const first = terms[0];
  const end = last && last.status === "closed" ? last.endDate : today;
  const out: HoldingComparison = { asOf: end, actual: null, strategies: [], skipped: null };
  if (!first || !str(first.start) || !(num(first.principal) > 0)) return { ...out, skipped: "no_terms" };
  if (terms.some((t) => t.payout === "payout")) return { ...out, skipped: "payout" };
  if (terms.some((t) => t.added < -1)) return { ...out, skipped: "withdrawal" };
  const compounding = str(last.compounding) || "quarterly";
  const dayCount = str(last.day_count) || bank.interest_method?.day_count;
  const deposits = [{ date: str(first.start), amount: num(first.principal) }];
  for (const t of terms.slice(1)) if (t.added > 1) deposits.push({ date: str(t.start), amount: t.added });
  let actual = num(first.principal);
  terms.forEach((t, i) => {
    if (i > 0 && t.added > 1) actual += t.added;
    const from = str(t.start);
    const next = i < terms.length - 1 ? str(terms[i + 1].start) : end;
    const to = next < end ? next : end;
    if (from && to > from) actual *= growthFactor(num(t.rate) / 100, from, to, str(t.compounding) || "quarterly", str(t.day_count) || dayCount);
  });
  out.actual = actual;
  if (!cardInForce(bank, scheme, str(first.start))) return { ...out, skipped: "no_card" };
  const newest = newestCard(bank, scheme)?.effective ?? null;
  for (const length of ROLL_LENGTHS) {
    let value = 0;
    let staleRolls = 0;
    let ok = true;
    for (const d of deposits) {
      const r = rollDeposit(d.amount, d.date, end, length, bank, scheme, compounding, newest, dayCount);
      if (!r) {
        ok = false;
        break;
      }
      value += r.value;
      staleRolls += r.stale;
    }
    if (ok) out.strategies.push({ key: length, label: `Rolling ${tenorLabel(length)} FDs`, value, staleRolls });
  }
  return out;
}

export interface RenewalOption {
  slab: RateSlab;
  length: string;
  maturity: string;
  rate: number;
  value: number;
}

export function renewalOptions(
  card: RateCard,
  date: string,
  amount: number,
  compounding = "quarterly",
  nre = false,
  dayCount?: string,
): RenewalOption[] {
  const year = addTenor(date, "1y");
  const all: RenewalOption[] = [];
  for (const slab of card.slabs) {
    if (addTenor(date, slab.to) < year) continue;
    const length = addTenor(date, slab.from) < year ? "1y" : slab.from;
    const maturity = addTenor(date, length);
    if (!slabCovers(slab, date, maturity)) continue;
    if (nre && maturity < year) continue;
    all.push({ slab, length, maturity, rate: slab.rate, value: amount * growthFactor(slab.rate / 100, date, maturity, compounding, dayCount) });
  }
  all.sort((a, b) => (a.maturity < b.maturity ? -1 : a.maturity > b.maturity ? 1 : b.rate - a.rate));
  return all.filter((o, i) => i === 0 || all[i - 1].maturity !== o.maturity);
}

export interface RenewalAdvice {
  date: string;
  amount: number;
  card: RateCard;
  seen: string;
  stale: boolean;
  /** The card compared may no longer be the bank's on the renewal date (`cardOutdated`). */
  outdated: boolean;
  options: RenewalOption[];
  best: RenewalOption | null;
  oneYear: RenewalOption | null;
  breakeven: number | null;
  elsewhere: Array<{ bank: Bank; card: RateCard; slab: RateSlab; rate: number }>;
}

const PERIODS: Readonly<Record<string, number>> = { monthly: 12, "half-yearly": 2, yearly: 1 };

export function renewalAdvice(
  date: string,
  amount: number,
  bank: Bank,
  scheme: CardScheme,
  banks: ReadonlyArray<Bank>,
  compounding = "quarterly",
): RenewalAdvice | null {
  const card = cardInForce(bank, scheme, date) ?? newestCard(bank, scheme);
  if (!card) return null;
  const options = renewalOptions(card, date, amount, compounding, scheme === "nre", bank.interest_method?.day_count);
  let best: RenewalOption | null = null;
  for (const o of options) if (!best || o.rate > best.rate + 1e-9) best = o;
  const oneYear = options.find((o) => o.length === "1y") ?? null;
  let breakeven: number | null = null;
  if (best && oneYear && best.maturity > oneYear.maturity && best.rate > oneYear.rate) {
    const y = yearsBetween(oneYear.maturity, best.maturity);
    const p = PERIODS[compounding] ?? 4;
    breakeven = p * ((best.value / oneYear.value) ** (1 / (p * y)) - 1) * 100;
  }
  const elsewhere: RenewalAdvice["elsewhere"] = [];
  if (best) {
    for (const other of banks) {
      if (other.bank === bank.bank) continue;
      const c = cardInForce(other, scheme, date) ?? newestCard(other, scheme);
      const s = c && !cardOutdated(c, date) ? bestSlab(c, date, best.maturity) : null;
      if (c && s) elsewhere.push({ bank: other, card: c, slab: s, rate: s.rate });
    }
    elsewhere.sort((a, b) => b.rate - a.rate);
  }
  const seen = cardSeen(card);
  return { date, amount, card, seen, stale: daysBetween(seen, date) > STALE_DAYS, outdated: cardOutdated(card, date), options, best, oneYear, breakeven, elsewhere };
}
