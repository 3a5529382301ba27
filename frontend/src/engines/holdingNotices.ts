/**
 * What a listed holding's notices decide: a bonus or split the ledger
 * lacks, found by comparing what was paid with the split-adjusted price
 * history, and the trading code a user types for a share that moved.
 */
import { dayNumber } from "./dates";
import { recordedSplits, unitsHeldBefore, type DatedValue, type LedgerTxn } from "./corporateActions";
import type { PricePoint } from "./whatIf";

const NEAR_DAYS = 10;
const EXPLAINS = Math.log(1.3);
const TINY = 1e-9;

export interface SplitCandidate {
  date: string;
  ratio: number;
  heldBefore: number;
  units: number;
}

/** The price closest to a date within 10 days (the earlier of equals), or null. */
export function nearestPrice(series: ReadonlyArray<PricePoint>, date: string): number | null {
  const day = dayNumber(date);
  let best: PricePoint | null = null;
  let bestGap = Infinity;
  for (const p of series) {
    if (!(p.value > 0)) continue;
    const gap = Math.abs(dayNumber(p.date) - day);
    if (gap <= NEAR_DAYS && gap < bestGap) {
      best = p;
      bestGap = gap;
    }
  }
  return best ? best.value : null;
}

type Purchase = Pick<LedgerTxn, "date" | "units" | "price" | "amount_minor">;

/** The later splits whose ratios explain the gap between what was paid and the adjusted price, or null. */
export function splitChain(purchase: Purchase, splits: ReadonlyArray<DatedValue>, series: ReadonlyArray<PricePoint>): DatedValue[] | null {
  const market = nearestPrice(series, purchase.date);
  const units = Number(purchase.units) || 0;
  const paid = purchase.price && purchase.price > 0 ? purchase.price : units ? purchase.amount_minor / 100 / units : 0;
  if (!market || !(market > 0) || !(paid > 0)) return null;
  const gap = Math.log(paid / market);
  const later = splits.filter((s) => s.date > purchase.date);
  let best: DatedValue[] = [];
  let bestDistance = Infinity;
  for (let k = 0; k <= later.length; k++) {
    const chain = later.slice(k);
    const distance = Math.abs(gap - chain.reduce((s, x) => s + Math.log(x.nav), 0));
    if (distance < bestDistance) {
      best = chain;
      bestDistance = distance;
    }
  }
  return bestDistance <= EXPLAINS ? best : null;
}

const EXCLUDED_PURCHASES = new Set(["bonus", "split", "demerger_in"]);

/** The service's splits that the ledger lacks and the purchase prices confirm, with the units each adds. */
export function splitCandidates(
  txns: ReadonlyArray<LedgerTxn>,
  splits: ReadonlyArray<DatedValue>,
  series: ReadonlyArray<PricePoint>,
  today: string,
): SplitCandidate[] {
  const dated = splits.filter((s) => s.nav > 1 && s.date <= today).sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  const recorded = new Set(recordedSplits(txns, dated));
  const open = dated.filter((s) => !recorded.has(s));
  const purchases = txns.filter((t) => (Number(t.units) || 0) > 0 && t.amount_minor > 0 && !EXCLUDED_PURCHASES.has(t.type));
  const out: SplitCandidate[] = [];
  for (const split of open) {
    const held = unitsHeldBefore(txns, split.date) + out.reduce((s, c) => s + c.units, 0);
    if (held <= TINY) continue;
    const before = purchases.filter((p) => p.date < split.date);
    if (!before.length) continue;
    const confirmed = before.every((p) => splitChain(p, dated, series)?.some((s) => s.date === split.date));
    if (!confirmed) continue;
    const units = Math.floor(held * (split.nav - 1) + 1e-6);
    if (units > 0) out.push({ date: split.date, ratio: split.nav, heldBefore: held, units });
  }
  return out;
}

const ratioNumber = (ratio: number) => String(Number(ratio.toFixed(4)));

/** "1:1 bonus or 2-for-1 split" where a small bonus ratio fits, else "12-for-1 split". */
export function ratioText(ratio: number): string {
  const t = ratio - 1;
  for (let n = 1; n <= 10; n++) {
    const r = Math.round(t * n);
    if (Math.abs(t * n - r) < 1e-6 && r >= 1 && r <= 10) return `${r}:${n} bonus or ${ratioNumber(ratio)}-for-1 split`;
  }
  return `${ratioNumber(ratio)}-for-1 split`;
}

/** The dismissed-split key of a holding's split. */
export const splitKey = (instrumentId: number, memberId: number, date: string) => `${instrumentId}|${memberId}|${date}`;

const CODE = /^[A-Z0-9.^=&-]{1,30}$/;

/**
 * A typed trading code as the quotes service knows it: an exchange code
 * gets ".NS"; a code already naming its market (".", "=" or "^") stays.
 * Null when the result is not a plain code of letters, digits and . ^ = & -
 * up to 30 characters, so nothing else reaches the service.
 */
export function quoteCode(text: string): { code: string; valid: boolean } {
  const typed = text.trim().toUpperCase();
  if (!typed) return { code: "", valid: false };
  const code = /[.=^]/.test(typed) ? typed : `${typed}.NS`;
  return { code, valid: CODE.test(code) };
}

/** A yield as "0.85%" below 10%, else "12.3%". */
export function yieldText(v: number): string {
  return `${(v * 100).toFixed(v < 0.1 ? 2 : 1)}%`;
}
