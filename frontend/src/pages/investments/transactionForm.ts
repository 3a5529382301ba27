/** How the transaction editor reads a stored row and the numbers typed into it. */
import type { TransactionRow } from "@/data/records";
import { parseAmount } from "@/engines/money";
import { shortTypeLabel, transactionType, type TransactionType } from "./holdingText";

export const round = (n: number, digits: number) => Math.round(n * 10 ** digits) / 10 ** digits;
const text = (n: number | null | undefined) => (typeof n === "number" && Number.isFinite(n) ? String(n) : "");
/** A product of units and price as the amount hint shows it: en-IN, at most 2 decimals. */
export const product = new Intl.NumberFormat("en-IN", { maximumFractionDigits: 2 });

/**
 * The type a row is edited as. A stored type outside the editor's list
 * (a demerger or split written by the program) is kept as it is, with the
 * signs its row already has, so correcting a date never turns it into
 * something else.
 */
export function editedType(row: Pick<TransactionRow, "type" | "units" | "amount_minor">): TransactionType & { kept?: boolean; amountSign: 1 | -1 | 0 } {
  const known = transactionType(row.type);
  if (known) return { ...known, amountSign: known.value === "bonus" ? 0 : known.sign === 1 ? 1 : -1 };
  const units = row.units ?? 0;
  return {
    value: row.type,
    label: shortTypeLabel(row.type),
    sign: units > 0 ? 1 : units < 0 ? -1 : 0,
    amountSign: row.amount_minor > 0 ? 1 : row.amount_minor < 0 ? -1 : 0,
    kept: true,
  };
}

export function initial(edit: TransactionRow | undefined, lastPrice: number | null) {
  if (!edit) return { units: "", price: text(lastPrice), amount: "", account: "" };
  const units = Math.abs(edit.units ?? 0);
  const price = edit.price ?? null;
  const amount = Math.abs(edit.amount_minor) / 100;
  const follows = price !== null && Math.abs(amount - units * price) <= 0.01;
  return { units: units ? String(units) : "", price: text(price), amount: follows ? "" : String(amount), account: edit.folio ?? "" };
}

/** Typed text that is not empty and cannot be read as a number. */
export const unreadable = (s: string) => s.trim() !== "" && parseAmount(s) === null;
