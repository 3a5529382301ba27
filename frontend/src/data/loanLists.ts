/**
 * Edits one list inside a loan's stored data (prepayments, rate changes, charges, payouts). The row is
 * read afresh and the entry is found by its content, so a page that was showing an older copy never
 * edits or deletes the wrong entry and never drops a change made since it last read the loan.
 */
import { dbExecute, dbQueryOne } from "@/bridge";
import { readJsonObject } from "./records";

type Entry = Record<string, unknown>;

export const LOAN_LISTS = ["prepayments", "rate_changes", "charges", "disbursals"] as const;
export type LoanList = (typeof LOAN_LISTS)[number];

const SORT_KEY: Readonly<Record<LoanList, string>> = {
  prepayments: "date",
  rate_changes: "from",
  charges: "date",
  disbursals: "date",
};

/** Two entries are the same when they hold the same fields with the same values. */
export function sameEntry(a: unknown, b: unknown): boolean {
  if (!a || !b || typeof a !== "object" || typeof b !== "object") return false;
  const x = a as Entry;
  const y = b as Entry;
  const keys = new Set([...Object.keys(x), ...Object.keys(y)]);
  for (const k of keys) if (JSON.stringify(x[k]) !== JSON.stringify(y[k])) return false;
  return true;
}

export const ENTRY_GONE = "This entry was changed or removed meanwhile. Close the dialog and try again.";

export interface LoanListEdit {
  list: LoanList;
  /** The entry as the page showed it; null to add a new one. */
  was: Entry | null;
  /** The entry to keep; null to delete `was`. */
  next: Entry | null;
  /** Further changes to the loan's data made in the same write (payout bookkeeping). */
  patch?: (data: Entry, list: Entry[]) => Entry;
}

/** The loan's data with one entry of one list replaced, added or removed; null when `was` is no longer there. */
export function applyLoanListEdit(data: Entry, edit: LoanListEdit, fallback: Entry[] = []): Entry | null {
  const stored = Array.isArray(data[edit.list]) ? (data[edit.list] as Entry[]) : fallback;
  const list = [...stored];
  if (edit.was) {
    const at = list.findIndex((e) => sameEntry(e, edit.was));
    if (at < 0) return null;
    list.splice(at, 1);
  }
  if (edit.next) list.push(edit.next);
  const key = SORT_KEY[edit.list];
  list.sort((a, b) => {
    const x = String(a?.[key] ?? "");
    const y = String(b?.[key] ?? "");
    return x < y ? -1 : x > y ? 1 : 0;
  });
  const next = { ...data, [edit.list]: list };
  return edit.patch ? edit.patch(next, list) : next;
}

/**
 * Saves one list edit of a loan. `fallback` is what the list holds when nothing is stored yet (a
 * staged loan's implicit first payout becomes a stored one on the first save).
 */
export async function saveLoanList(assetId: number, edit: LoanListEdit, fallback: Entry[] = []): Promise<void> {
  const row = await dbQueryOne<{ data: unknown }>("SELECT data FROM assets WHERE id = ? AND type = 'loan'", [assetId]);
  if (!row) throw "This loan isn't in your ledger any more.";
  const data = applyLoanListEdit(readJsonObject(row.data), edit, fallback);
  if (!data) throw ENTRY_GONE;
  await dbExecute("UPDATE assets SET data = ? WHERE id = ?", [JSON.stringify(data), assetId]);
}
