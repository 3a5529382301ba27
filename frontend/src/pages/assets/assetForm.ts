/**
 * The asset editor's rules, apart from its dialog: what a new holding starts
 * with, what each field is called, which typed values are refused and with
 * what words, and which keys of the stored data survive a save.
 */
import {
  ASSET_TYPE_BY_KEY,
  fieldDefault,
  institutionField,
  type AssetField,
  type AssetType,
} from "@/engines/catalog";
import { loanKind } from "@/engines/loans/kinds";
import { parseAmount } from "@/engines/money";
import { missingDateText } from "./fieldText";

type Data = Record<string, unknown>;

/** The row fields beside `data`, kept as typed text until saved. */
export interface EditorRowFields {
  name: string;
  institution: string;
  member_id: number | null;
  nominee: string;
  currency: string;
  notes: string;
}

export const NAME_PLACEHOLDERS: Readonly<Record<string, string>> = {
  fd: "HDFC FD 2026",
  rd: "SBI RD",
  ppf: "PPF · SBI",
  epf: "EPF · Infosys",
  nps: "NPS Tier I",
  ssy: "Sukanya · Anaya",
  real_estate: "Whitefield apartment",
  gold: "Wedding jewellery",
  sgb: "SGB 2021-22 Series VIII",
  other_asset: "Car, art, a business stake…",
  term: "HDFC Click 2 Protect",
  health: "Star Family Floater",
  life: "LIC Jeevan Anand",
  loan: "SBI home loan",
  savings: "HDFC savings",
  small_saving: "NSC 2026 · Post office",
  bond: "RBI Floating Rate Bond",
  annuity: "PMVVY · LIC",
  apy: "Atal Pension Yojana",
};

/** The fields these answers show; hidden ones are neither checked nor saved. */
export const shownFields = (t: AssetType, data: Data) => t.fields.filter((f) => !f.showIf || f.showIf(data));

const NUMERIC = new Set(["money", "number", "months", "percent"]);
const present = (v: unknown) => v !== undefined && v !== null && String(v).trim() !== "";

export function namePlaceholder(type: string, data: Data): string {
  if (type === "loan") {
    const placeholder = loanKind(data).placeholder;
    if (placeholder) return placeholder;
  }
  return NAME_PLACEHOLDERS[type] ?? "";
}

/** "Edit" + name, "Add loan" / "Add home loan", else "Add " + the type's noun. */
export function editorTitle(t: AssetType, existingName: string | null, data: Data): string {
  if (existingName !== null) return `Edit ${existingName}`;
  if (t.type === "loan") {
    const kind = loanKind(data);
    return kind.key === "other" ? "Add loan" : `Add ${kind.label.toLowerCase()}`;
  }
  return `Add ${t.noun}`;
}

/** A new holding's data: every field's default, then the caller's presets over them. */
export function initialData(t: AssetType, presets: Data = {}, today?: string): Data {
  const out: Data = {};
  for (const f of t.fields) {
    const d = fieldDefault(f, today);
    if (d !== undefined) out[f.key] = typeof d === "number" ? String(d) : d;
  }
  if (t.type === "loan") {
    for (const [k, v] of Object.entries(loanKind({ kind: presets.kind ?? out.kind }).presets)) out[k] = String(v);
  }
  for (const [k, v] of Object.entries(presets)) out[k] = typeof v === "number" ? String(v) : v;
  return out;
}

/** A change of one field; for a new loan the kind brings its presets first. */
export function changeField(t: AssetType, data: Data, key: string, value: unknown, isNew: boolean): Data {
  if (t.type === "loan" && key === "kind" && isNew) {
    const presets = Object.fromEntries(Object.entries(loanKind({ kind: value }).presets).map(([k, v]) => [k, String(v)]));
    return { ...data, ...presets, kind: value };
  }
  return { ...data, [key]: value };
}

/** The label a field shows: `labelFor` over `label`, money fields with their unit. */
export function fieldLabel(f: AssetField, data: Data, unit = "₹"): string {
  const base = f.labelFor ? f.labelFor(data) : f.label;
  return f.kind === "money" ? `${base} (${unit})` : base;
}

export function isOptional(f: AssetField): boolean {
  return !f.required && f.default === undefined && f.kind !== "select" && f.kind !== "property";
}

/** The unit of money fields: ₹, or the code of a foreign-currency bank balance. */
export function moneyUnit(type: string, currency: string): string {
  return type === "savings" && currency && currency !== "INR" ? currency : "₹";
}

const twoDecimals = (n: number) => String(Math.round(n * 100) / 100);

/** Why a typed percent is refused, or null. An ownership share must lie in (0, 100]. */
export function percentError(key: string, n: number): string | null {
  if (key === "ownership_pct") return n > 0 && n <= 100 ? null : "Enter a share above 0 and up to 100%";
  if (n > 50) return `${n}% looks high. Enter the rate as a percent, like 7.1`;
  if (n > 0 && n < 0.5) {
    const times = twoDecimals(n * 100);
    return `${n}% looks low. Enter the rate as a percent: ${times} for ${times}%`;
  }
  return null;
}

/** Errors by field key ("name" for the name); empty when the form can be saved. */
export function validateAsset(t: AssetType, row: EditorRowFields, data: Data): Record<string, string> {
  const errors: Record<string, string> = {};
  if (!row.name.trim()) errors.name = "Enter a name you'll recognise";
  if (t.individual && row.member_id === null) errors.member_id = `Choose whose ${t.noun} it is`;
  for (const f of shownFields(t, data)) {
    const v = data[f.key];
    if (!present(v)) {
      if (f.required) {
        errors[f.key] =
          f.kind === "select"
            ? "Choose one"
            : f.kind === "date"
              ? missingDateText(fieldLabel(f, data, ""))
              : `Enter the ${fieldLabel(f, data, "").replace(/\s*\([^)]*\)\s*$/, "").toLowerCase()}`;
      }
      continue;
    }
    if (!NUMERIC.has(f.kind)) continue;
    const n = parseAmount(String(v));
    if (n === null) {
      errors[f.key] = "Enter a number";
      continue;
    }
    // Amounts, units, months and rates of a holding are never below 0; a minus would count against every total.
    if (n < 0) {
      errors[f.key] = `${fieldLabel(f, data, "").replace(/\s*\([^)]*\)\s*$/, "")} can't be negative`;
      continue;
    }
    if (f.kind === "percent") {
      const e = percentError(f.key, n);
      if (e) errors[f.key] = e;
    }
  }
  // Every end that must follow its start, whatever the two keys are called.
  const shown = shownFields(t, data);
  for (const f of shown) {
    const order = f.after;
    if (!order || !present(data[f.key]) || !present(data[order.key]) || !shown.some((g) => g.key === order.key)) continue;
    if (!(String(data[f.key]) > String(data[order.key]))) {
      errors[f.key] ??= typeof order.message === "function" ? order.message(data) : order.message;
    }
  }
  return errors;
}

/** The data written: every loaded key that is not a field of the type, plus each shown field's value. */
export function dataToSave(t: AssetType, loaded: Data, data: Data): Data {
  const fieldKeys = new Set(t.fields.map((f) => f.key));
  const out: Data = {};
  for (const [k, v] of Object.entries(loaded)) if (!fieldKeys.has(k)) out[k] = v;
  for (const f of shownFields(t, data)) {
    const v = data[f.key];
    if (!present(v)) continue;
    if (NUMERIC.has(f.kind)) out[f.key] = parseAmount(String(v)) ?? 0;
    else if (f.kind === "property") out[f.key] = Number(v);
    else out[f.key] = v;
  }
  return out;
}

/** The institution to store: trimmed, none when empty or when the type has no such field. */
export function institutionToSave(type: string, data: Data, typed: string): string | null {
  return institutionField(type, data) && typed.trim() ? typed.trim() : null;
}

export const typeOf = (type: string): AssetType | undefined => ASSET_TYPE_BY_KEY[type];
