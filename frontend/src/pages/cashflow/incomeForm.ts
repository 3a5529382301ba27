/**
 * The income editor's form as plain data: what a row opens as, and the row
 * it saves, or the first message that stops the save.
 */
import type { IncomeInput } from "@/data/records";
import { readJsonObject } from "@/engines/json";
import { parseAmount } from "@/engines/money";
import { todayIso } from "@/engines/dates";

export interface RaiseDraft {
  from: string;
  amount: string;
}

export interface IncomeDraft {
  id: number | null;
  kind: string;
  memberId: number | null;
  name: string;
  amount: string;
  frequency: string;
  start: string;
  end: string;
  propertyId: number | null;
  raises: RaiseDraft[];
  /** The row's stored document, so keys the form does not edit stay as they were. */
  data: Record<string, unknown>;
}

export interface IncomeSource {
  id: number;
  member_id: number | null;
  kind: string;
  name: string;
  amount: unknown;
  frequency: string | null;
  start: string | null;
  end_date: string | null;
  data: unknown;
}

export interface IncomeTemplate {
  kind: string;
  frequency: string;
  member_id: number | null;
}

const firstOfMonth = (today: string) => `${today.slice(0, 7)}-01`;

export function draftOf(from: IncomeSource | IncomeTemplate, today: string = todayIso()): IncomeDraft {
  if (!("id" in from)) {
    return { id: null, kind: from.kind, memberId: from.member_id, name: "", amount: "", frequency: from.frequency, start: firstOfMonth(today), end: "", propertyId: null, raises: [], data: {} };
  }
  const data = readJsonObject(from.data);
  const raises = Array.isArray(data.raises)
    ? data.raises
        .filter((r): r is Record<string, unknown> => !!r && typeof r === "object")
        .map((r) => ({ from: typeof r.from === "string" ? r.from : "", amount: r.amount === undefined || r.amount === null ? "" : String(r.amount) }))
    : [];
  const property = Number(data.property_id);
  return {
    id: from.id,
    kind: from.kind,
    memberId: from.member_id,
    name: from.name,
    amount: from.amount === null || from.amount === undefined ? "" : String(from.amount),
    frequency: from.frequency || "monthly",
    start: from.start ?? "",
    end: from.end_date ?? "",
    propertyId: Number.isFinite(property) && property > 0 ? property : null,
    raises,
    data,
  };
}

/** The row to write, or the message for the first thing missing. */
export function incomeToSave(d: IncomeDraft): { row: IncomeInput } | { error: string } {
  const once = d.frequency === "once";
  const name = d.name.trim();
  if (!name) return { error: "Give it a name, like “Infosys salary”." };
  const amount = parseAmount(d.amount);
  if (amount === null || !(amount > 0)) return { error: "Enter the take-home amount." };
  if (!d.start) return { error: once ? "Enter the date it was received." : "Enter when it started." };
  // Checked again on every save: the start may have moved after the end or a raise was typed.
  if (!once && d.end && d.end < d.start) return { error: "It can't end before the first payment." };
  if (!once) {
    for (const r of d.raises) {
      // A row without a date is left out, as before; one with a date is kept only as typed.
      if (!r.from) continue;
      if (r.from < d.start) return { error: "A raise can't start before the first payment." };
      const n = parseAmount(r.amount);
      if (r.amount.trim() && (n === null || n < 0)) return { error: "Enter each raise's new amount as 0 or more." };
    }
  }
  const raises = once
    ? []
    : d.raises
        .map((r) => ({ from: r.from, amount: r.amount.trim() ? parseAmount(r.amount) : null }))
        .filter((r): r is { from: string; amount: number } => !!r.from && r.amount !== null)
        .sort((x, y) => (x.from < y.from ? -1 : x.from > y.from ? 1 : 0));
  const rest = { ...d.data };
  delete rest.property_id;
  const data: Record<string, unknown> = { ...rest, ...(d.kind === "rent" && d.propertyId !== null ? { property_id: Number(d.propertyId) } : {}), raises };
  return {
    row: {
      id: d.id,
      member_id: d.memberId,
      kind: d.kind,
      name,
      amount,
      frequency: d.frequency,
      start: d.start,
      end_date: once || !d.end ? null : d.end,
      data,
    },
  };
}
