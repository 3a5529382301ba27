/** The SIP card's rules: the latest instalments of a plan with their status, and the monthly equivalent of plans. */
import { addDays, daysBetween } from "@/engines/dates";
import { instalmentAmount, instalmentDates, type SipPlan } from "@/engines/sips";
import type { BadgeTone } from "@/ui";
import type { TransactionRow } from "@/data/records";

export type InstalmentStatus = "confirmed" | "recorded" | "expected" | "missed" | "waiting" | "removed";

export const INSTALMENT_STATUS: Readonly<Record<InstalmentStatus, { label: string; tone: BadgeTone }>> = {
  confirmed: { label: "In CAS", tone: "outline" },
  recorded: { label: "Recorded", tone: "outline" },
  expected: { label: "Expected", tone: "soft" },
  missed: { label: "Not in CAS", tone: "loss" },
  waiting: { label: "Waiting for NAV", tone: "outline" },
  removed: { label: "Removed", tone: "outline" },
};

export interface InstalmentRow {
  date: string;
  amount: number;
  status: InstalmentStatus;
  txn: TransactionRow | null;
}

const NOT_IN_CAS = "Not found in CAS";

/** Up to six instalments due before today, newest first, each paired with what the ledger holds for it. */
export function recentInstalments(plan: SipPlan, transactions: ReadonlyArray<TransactionRow>, today: string): InstalmentRow[] {
  const dates = instalmentDates(plan, plan.start, addDays(today, -1)).slice(-6).reverse();
  return dates.map((d) => {
    const ref = `sip:${plan.id}:${d}`;
    const auto = transactions.find((t) => t.source === "sip" && t.source_ref === ref);
    if (auto) {
      return { date: d, amount: auto.amount_minor / 100, status: (auto.note ?? "").startsWith(NOT_IN_CAS) ? "missed" : "expected", txn: auto };
    }
    const real = transactions.find((t) => t.source !== "sip" && (t.units ?? 0) > 0 && Math.abs(daysBetween(t.date, d)) <= 7);
    if (real) return { date: real.date, amount: real.amount_minor / 100, status: real.source === "cas" ? "confirmed" : "recorded", txn: real };
    const waiting = !plan.generatedThrough || d > plan.generatedThrough;
    return { date: d, amount: instalmentAmount(plan, d), status: waiting ? "waiting" : "removed", txn: null };
  });
}

const PER_MONTH: Readonly<Record<string, number>> = { weekly: 52 / 12, quarterly: 1 / 3, monthly: 1 };

/** What the running plans put in a month: weekly ones × 52/12, quarterly ones ÷ 3. */
export function monthlyTotal(plans: ReadonlyArray<SipPlan>, today: string): number {
  return plans
    .filter((p) => p.status === "active")
    .reduce((s, p) => s + instalmentAmount(p, today) * (PER_MONTH[p.frequency] ?? 1), 0);
}

/** "1st", "2nd", "3rd", "4th", "11th", "21st". */
export function ordinal(n: number): string {
  const tens = n % 100;
  const last = n % 10;
  if (last === 1 && tens !== 11) return `${n}st`;
  if (last === 2 && tens !== 12) return `${n}nd`;
  if (last === 3 && tens !== 13) return `${n}rd`;
  return `${n}th`;
}
