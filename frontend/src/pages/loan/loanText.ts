/** Wording and small rules the loan page shares between its cards and dialogs. */
import { outstandingOn, type LoanData } from "@/engines/loans/schedule";
import { count } from "@/engines/plural";

export const BENCHMARK_WORDS: Readonly<Record<string, string>> = { repo: "repo-linked", mclr: "MCLR", other: "" };
export const QUARTER_LABELS = ["Jan–Mar", "Apr–Jun", "Jul–Sep", "Oct–Dec"] as const;

/** "7 months", "1 month", "2 yr 3 mo", "3 yr"; the sign is ignored. */
export function durationText(months: number): string {
  const n = Math.abs(Math.round(months));
  if (n < 12) return count(n, "month");
  const y = Math.floor(n / 12);
  const m = n % 12;
  return m ? `${y} yr ${m} mo` : `${y} yr`;
}

/** A tenure in months: 36 → "3 yr", 30 → "2 yr 6 mo", 9 → "9 mo". */
export function tenureText(months: number): string {
  const n = Math.round(months);
  if (n >= 12 && n % 12 === 0) return `${n / 12} yr`;
  if (n > 12) return `${Math.floor(n / 12)} yr ${n % 12} mo`;
  return `${n} mo`;
}

type Entry = Record<string, unknown>;

/**
 * A list of the loan's data with one entry removed (by its index) and/or one appended, sorted by a
 * date key compared as text. The stored data is never changed in place.
 */
export function editList(data: LoanData, key: string, sortKey: string, removeAt: number | null, add: Entry | null): Entry[] {
  const list = Array.isArray(data[key]) ? [...(data[key] as Entry[])] : [];
  if (removeAt !== null && removeAt >= 0 && removeAt < list.length) list.splice(removeAt, 1);
  if (add) list.push(add);
  return list.sort((a, b) => {
    const x = String(a?.[sortKey] ?? "");
    const y = String(b?.[sortKey] ?? "");
    return x < y ? -1 : x > y ? 1 : 0;
  });
}

/** Whether the repo rate has moved enough since the loan's rate was set to mention it. */
export const repoMoved = (move: { change: number } | null) => !!move && Math.abs(move.change) >= 0.25 - 1e-9;

/**
 * A typed outstanding that is out of step with the schedule: "prepayment" when it is lower (one may
 * be missing), "rate" when higher; null within max(1,000, 1% of the schedule's balance).
 */
export function outstandingGap(data: LoanData, today: string): { typed: number; computed: number; missing: "prepayment" | "rate" } | null {
  const typed = Number(data.outstanding);
  if (data.outstanding === undefined || data.outstanding === null || data.outstanding === "" || !Number.isFinite(typed)) return null;
  const rest: LoanData = { ...data };
  delete rest.outstanding;
  const computed = outstandingOn(rest, today, today);
  if (Math.abs(typed - computed) <= Math.max(1000, computed * 0.01)) return null;
  return { typed, computed, missing: typed < computed ? "prepayment" : "rate" };
}
