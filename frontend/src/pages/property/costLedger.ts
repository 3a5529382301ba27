/** The cost ledger of a property as shown: lines by year with skipped months and loan interest, and the form's rules. */
import { fyOf } from "@/engines/dates";
import { isPaymentRow, loanSchedule, type LoanData } from "@/engines/loans/schedule";
import { parseAmount } from "@/engines/money";
import { expandEntries, loanStart, propertyEntryKinds, skippedMonths, type PropertyEntry } from "@/engines/property";
import { count as countText } from "@/engines/plural";

export interface CostLine {
  key: string;
  date: string;
  kind: string;
  amount: number;
  note: string | null;
  entry: PropertyEntry | null;
  badge: "skipped" | "corrected" | "auto" | "upkeep" | "from the loan" | null;
  /** Loan interest counts whole; every other line at the owner's share. */
  loan: boolean;
}

export const kindLabel = (kind: string) => propertyEntryKinds.find((k) => k.value === kind)?.label ?? kind;
const group = (kind: string) => propertyEntryKinds.find((k) => k.value === kind)?.group;
export const isRecurringEntry = (e: Pick<PropertyEntry, "frequency">) => !!e.frequency && e.frequency !== "once";

/** Every line of the ledger up to today, newest first; a loan-interest line after others of its date. */
export function costLines(entries: ReadonlyArray<PropertyEntry>, loans: ReadonlyArray<LoanData>, today: string): CostLine[] {
  const costs = entries.filter((e) => group(e.kind) !== "exit");
  const byId = new Map(costs.map((e) => [e.id, e]));
  const lines: CostLine[] = expandEntries(costs, today).map((l, i) => {
    const entry = byId.get(l.entryId) ?? null;
    const badge = l.corrected ? "corrected" : l.auto ? "auto" : group(l.kind) === "running" ? "upkeep" : null;
    return { key: `e${l.entryId}-${l.date}-${i}`, date: l.date, kind: l.kind, amount: l.amount, note: l.note, entry, badge, loan: false };
  });
  for (const e of costs) {
    for (const d of skippedMonths(e, today)) {
      lines.push({ key: `s${e.id}-${d}`, date: d, kind: e.kind, amount: 0, note: e.note, entry: e, badge: "skipped", loan: false });
    }
  }
  const interest = new Map<number, { amount: number; date: string }>();
  for (const loan of loans) {
    const start = loanStart(loan);
    for (const r of loanSchedule(loan)) {
      if (!isPaymentRow(r) || r.date < start || r.date > today) continue;
      const fy = fyOf(r.date);
      const y = interest.get(fy) ?? { amount: 0, date: r.date };
      y.amount += r.interest;
      if (r.date > y.date) y.date = r.date;
      interest.set(fy, y);
    }
  }
  for (const [fy, y] of interest) {
    if (y.amount > 0) {
      lines.push({ key: `loan-${fy}`, date: y.date, kind: "home_loan_interest", amount: y.amount, note: null, entry: null, badge: "from the loan", loan: true });
    }
  }
  return lines.sort((a, b) => (a.date !== b.date ? (a.date < b.date ? 1 : -1) : Number(a.loan) - Number(b.loan)));
}

/** A financial year's total: loan interest as it is, the rest at the owner's share. */
export const yearTotal = (lines: ReadonlyArray<CostLine>, share: number) =>
  lines.reduce((s, l) => s + (l.loan ? l.amount : l.amount * share), 0);

export interface ChangeDraft {
  from: string;
  amount: string;
}

/** The amount changes a recurring cost stores: rows with a date and an amount, in date order. */
export function changesToSave(rows: ReadonlyArray<ChangeDraft>): { from: string; amount: number }[] {
  return rows
    .map((r) => ({ from: r.from, amount: parseAmount(r.amount) }))
    .filter((r): r is { from: string; amount: number } => !!r.from && r.amount !== null && r.amount > 0)
    .sort((a, b) => (a.from < b.from ? -1 : a.from > b.from ? 1 : 0));
}

/** "12 entries up to today, then one each time it falls due." */
export function entriesNote(count: number): string {
  return `${countText(count, "entry", "entries")} up to today, then one each time it falls due.`;
}

/** The toast after a cost is saved. */
export function costSavedText(existing: boolean, recurring: boolean, firstDate: string, today: string): string {
  if (existing) return "Cost updated";
  if (recurring && firstDate < today) return "Set up: past months filled in";
  return "Cost added";
}
