/** The rules of a tenancy form: its raises, its row name, the stored document and a proposed raise. */
import { addMonths, daysBetween } from "@/engines/dates";
import { escalationRaises, rentSteps, type Income, type Raise } from "@/engines/income";
import { parseAmount } from "@/engines/money";

export interface RaiseDraft {
  from: string;
  amount: string;
}

export interface TenancyDraft {
  tenant: string;
  moveIn: string;
  moveOut: string;
  rent: string;
  frequency: string;
  deposit: string;
  leaseStart: string;
  leaseEnd: string;
  escalationPct: string;
  escalationMonths: string;
  raises: RaiseDraft[];
}

const positive = (text: string): number | null => {
  const n = parseAmount(text);
  return n !== null && n > 0 ? n : null;
};

/** The date up to which an agreement's raises are filled in: the move-out or today, whichever is earlier. */
const raiseLimit = (draft: TenancyDraft, today: string) => (draft.moveOut && draft.moveOut < today ? draft.moveOut : today);

/** The agreement's raises from the move-in date and starting rent. */
export function agreementRaises(draft: TenancyDraft, today: string): Raise[] {
  const rent = positive(draft.rent);
  const pct = positive(draft.escalationPct);
  const months = positive(draft.escalationMonths);
  if (rent === null || pct === null || months === null) return [];
  return escalationRaises(draft.moveIn || null, rent, pct, Math.round(months), raiseLimit(draft, today));
}

/** The raises a save stores: the typed rows, or with none typed the agreement's up to today. */
export function raisesToSave(draft: TenancyDraft, today: string): Raise[] {
  const typed = draft.raises
    .map((r) => ({ from: r.from, amount: parseAmount(r.amount) }))
    .filter((r): r is Raise => !!r.from && r.amount !== null && r.amount > 0);
  const raises = typed.length ? typed : agreementRaises(draft, today);
  return [...raises].sort((a, b) => (a.from < b.from ? -1 : a.from > b.from ? 1 : 0));
}

/** The first problem that keeps a tenancy from saving, or null. */
export function tenancyError(draft: TenancyDraft): string | null {
  if (positive(draft.rent) === null) return "Enter the rent";
  if (!draft.moveIn) return "Enter when the tenant moved in";
  if (draft.moveOut && draft.moveOut < draft.moveIn) return "They can't move out before moving in";
  return null;
}

/**
 * The problems under the fields they belong to (keys: the draft's, raises as "raise<i>.from" and
 * "raise<i>.amount"); empty when it can save. A raise row left wholly empty is simply not saved.
 */
export function tenancyFieldErrors(draft: TenancyDraft): Record<string, string> {
  const errors: Record<string, string> = {};
  if (positive(draft.rent) === null) errors.rent = "Enter the rent";
  if (!draft.moveIn) errors.moveIn = "Enter when the tenant moved in";
  if (draft.moveOut && draft.moveIn && draft.moveOut < draft.moveIn) errors.moveOut = "They can't move out before moving in";
  const optional = (key: keyof TenancyDraft, label: string) => {
    const text = String(draft[key]).trim();
    if (!text) return;
    const n = parseAmount(text);
    if (n === null) errors[key] = "Enter a number";
    else if (n < 0) errors[key] = `${label} can't be negative`;
  };
  optional("deposit", "Security deposit");
  optional("escalationPct", "The rent increase");
  optional("escalationMonths", "The months between raises");
  draft.raises.forEach((r, i) => {
    if (!r.from && !r.amount.trim()) return;
    if (!r.from) errors[`raise${i}.from`] = "Enter the date of the raise";
    else if (draft.moveIn && r.from < draft.moveIn) errors[`raise${i}.from`] = "The raise starts after they moved in";
    const n = parseAmount(r.amount);
    if (n === null || n <= 0) errors[`raise${i}.amount`] = "Enter the new rent";
  });
  return errors;
}

/** A row the form named keeps following the tenant; a name typed by hand stays. */
export function tenancyName(existing: string | null, propertyName: string, tenant: string): string {
  if (existing && !existing.startsWith("Rent ·")) return existing;
  return ["Rent", propertyName, tenant.trim()].filter(Boolean).join(" · ");
}

/** The row's stored data with this form's fields; empty or non-positive fields are left out. */
export function tenancyData(
  stored: Record<string, unknown>,
  draft: TenancyDraft,
  propertyId: number,
  agreementDocId: number | null,
  raises: Raise[],
): Record<string, unknown> {
  const data: Record<string, unknown> = { ...stored, property_id: propertyId };
  for (const key of ["tenant", "deposit", "lease_start", "lease_end", "escalation_pct", "escalation_months", "agreement_doc_id"]) delete data[key];
  const tenant = draft.tenant.trim();
  if (tenant) data.tenant = tenant;
  const deposit = positive(draft.deposit);
  if (deposit !== null) data.deposit = deposit;
  if (draft.leaseStart) data.lease_start = draft.leaseStart;
  if (draft.leaseEnd) data.lease_end = draft.leaseEnd;
  const pct = positive(draft.escalationPct);
  if (pct !== null) data.escalation_pct = pct;
  const months = positive(draft.escalationMonths);
  if (months !== null) data.escalation_months = Math.round(months);
  if (agreementDocId !== null) data.agreement_doc_id = agreementDocId;
  data.raises = raises;
  return data;
}

const nearestHundred = (x: number) => Math.floor(x / 100 + 0.5) * 100;

/** The raise an agreement's escalation proposes next, with the date the form should start at. */
export function proposedRaise(rent: Income, today: string): { from: string; amount: number } | null {
  const pct = Number(rent.meta.escalation_pct);
  const months = Number(rent.meta.escalation_months);
  if (!(pct > 0) || !(months > 0)) return null;
  const steps = rentSteps(rent);
  const last = steps[steps.length - 1];
  if (!last.from) return null;
  const due = addMonths(last.from, months);
  return { from: daysBetween(today, due) <= 60 ? due : today, amount: nearestHundred(last.amount * (1 + pct / 100)) };
}
