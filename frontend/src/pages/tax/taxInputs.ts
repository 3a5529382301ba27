/** What the tax planner hands the tax rules for one member and year, from the loaded ledger. */
import type { LedgerSnapshot, MemberRow } from "@/engines/portfolio";
import { readJsonObject } from "@/engines/json";
import { propertyModel, type PropertyParts } from "@/engines/property";
import type { TaxPlanInputs } from "@/engines/taxRules";

const ELSS = /elss|tax ?saver/i;

/** The member's key of `tax_entries`: "3:2025" for member 3 in FY 2025-26. */
export const entryKey = (memberId: number, fy: number) => `${memberId}:${fy}`;

/** The amounts typed for one member and year; anything unreadable counts as none. */
export function enteredFor(setting: string | null | undefined, memberId: number, fy: number): Record<string, number> {
  const all = readJsonObject(setting);
  const own = readJsonObject(all[entryKey(memberId, fy)]);
  const out: Record<string, number> = {};
  for (const [k, v] of Object.entries(own)) if (typeof v === "number" && Number.isFinite(v)) out[k] = v;
  return out;
}

export function taxPlanInputs(
  raw: Pick<LedgerSnapshot, "assets" | "instruments" | "txns">,
  member: Pick<MemberRow, "id" | "dob">,
  fy: number,
  entered: Record<string, number>,
  parts: ReadonlyMap<number, PropertyParts> | undefined,
  asOf: string,
): TaxPlanInputs {
  const own = raw.assets.filter((a) => a.member_id === member.id);
  const elssIds = new Map(raw.instruments.filter((i) => i.kind === "mf" && (ELSS.test(i.mf_category ?? "") || ELSS.test(i.name))).map((i) => [i.id, i.name.split(" - ")[0]]));
  return {
    fy,
    dob: member.dob ?? null,
    asOf,
    holdings: own.map((a) => ({ id: a.id, type: a.type, name: a.name, institution: a.institution, data: a.data as string | null })),
    elss: raw.txns
      .filter((t) => t.member_id === member.id && elssIds.has(t.instrument_id) && t.amount_minor > 0 && (t.units ?? 0) > 0)
      .map((t) => ({ date: t.date, amount: t.amount_minor / 100, name: elssIds.get(t.instrument_id)! })),
    entered,
    properties: own
      .filter((a) => a.type === "real_estate")
      .map((a) => ({ id: a.id, name: a.name, input: propertyModel(readJsonObject(a.data), parts?.get(a.id)) })),
  };
}
