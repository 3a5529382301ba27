/** The rows of the printable family report, worked out from the portfolio model. */
import { categoryOf } from "./catalog";
import type { ManualRow, PortfolioModel, Position } from "./portfolio";
import { emiFor } from "./loans/schedule";

type Data = Record<string, unknown>;

/** A number stays; text is read with commas removed; anything not finite gives 0. */
export function toNumber(v: unknown): number {
  if (typeof v === "number") return Number.isFinite(v) ? v : 0;
  if (v === null || v === undefined) return 0;
  const text = String(v).replace(/,/g, "").trim();
  if (text === "") return 0;
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
}

const text = (v: unknown) => (v === null || v === undefined ? "" : String(v).trim());

/** The number an institution knows the holding by: account, policy, UAN or PRAN; none otherwise. */
export function accountNumber(data: Data): string | null {
  if (text(data.account_no)) return text(data.account_no);
  if (text(data.policy_no)) return text(data.policy_no);
  if (text(data.uan)) return `UAN ${text(data.uan)}`;
  if (text(data.pran)) return `PRAN ${text(data.pran)}`;
  return null;
}

/** A loan's EMI: the stated one, else the level instalment of its principal, rate and months. */
export function loanEmi(data: Data): number {
  const stated = toNumber(data.emi);
  if (stated) return stated;
  const principal = toNumber(data.principal);
  const months = toNumber(data.months);
  if (!principal || !months) return 0;
  return emiFor(principal, toNumber(data.rate) / 100, months);
}

/** An insurance policy's cover: sum assured, else sum insured. */
export function insuranceCover(data: Data): number {
  return toNumber(data.sum_assured) || toNumber(data.sum_insured);
}

/** A scheme's name up to its first " - " (the plan and option are left out). */
export const shortInstrumentName = (name: string) => name.split(" - ")[0];

export const openPositionsByValue = (positions: ReadonlyArray<Position>) =>
  positions.filter((p) => !p.closed).sort((a, b) => b.value - a.value);

export function manualOf(model: Pick<PortfolioModel, "manual">, category: "fixed" | "property" | "insurance" | "loan"): ManualRow[] {
  return model.manual.filter((r) => categoryOf(r.asset.type) === category).sort((a, b) => b.value - a.value);
}

export interface MemberBalance {
  id: number;
  name: string;
  owns: number;
  owes: number;
}

/** What each member owns and owes; members with neither are left out. */
export function memberBalances(
  model: Pick<PortfolioModel, "positions" | "manual">,
  members: ReadonlyArray<{ id: number; name: string }>,
): MemberBalance[] {
  const out: MemberBalance[] = [];
  for (const m of members) {
    const open = model.positions.filter((p) => !p.closed && p.memberId === m.id);
    const rows = model.manual.filter((r) => r.asset.member_id === m.id);
    if (open.length + rows.length === 0) continue;
    out.push({
      id: m.id,
      name: m.name,
      owns: open.reduce((s, p) => s + p.value, 0) + rows.filter((r) => !r.liability).reduce((s, r) => s + r.value, 0),
      owes: rows.filter((r) => r.liability).reduce((s, r) => s + r.value, 0),
    });
  }
  return out;
}

/** Titles of the letter's sections that are blank. */
export const blankSections = (letter: ReadonlyArray<{ title: string; body: string }>) =>
  letter.filter((s) => !s.body.trim()).map((s) => s.title);
