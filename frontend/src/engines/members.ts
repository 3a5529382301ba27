/** Rules about the family's members: PAN, age by the calendar, and each member's figures. */
import { ASSET_TYPE_BY_KEY } from "./catalog";
import type { ManualRow, PortfolioModel } from "./portfolio";
import { count } from "./plural";

/** Five capital letters, four digits, a capital letter. */
const PAN_PATTERN = /^[A-Z]{5}[0-9]{4}[A-Z]$/;

export const panValid = (pan: string) => PAN_PATTERN.test(pan);

/** What the PAN field keeps of typed text: capitals, at most 10 characters. */
export const panInput = (text: string) => text.toUpperCase().slice(0, 10);

/** "AB•••••34F": enough to recognise, not enough to use. */
export function maskPan(pan: string): string {
  return `${pan.slice(0, 2)}•••••${pan.slice(-3)}`;
}

/**
 * Completed years between a date of birth and today, by the calendar: a year counts once the
 * birthday is reached (29 February counts from 1 March in other years). None without a date.
 */
export function ageOn(dob: string | null | undefined, today: string): number | null {
  if (!dob || dob.length < 10) return null;
  const by = Number(dob.slice(0, 4));
  const bmd = dob.slice(5, 10);
  const ty = Number(today.slice(0, 4));
  const tmd = today.slice(5, 10);
  if (!Number.isFinite(by) || !Number.isFinite(ty)) return null;
  const age = ty - by - (tmd < bmd ? 1 : 0);
  return age >= 0 ? age : null;
}

export const SENIOR_AGE = 60;
export const ADULT_AGE = 18;

export const isSenior = (age: number | null) => age !== null && age >= SENIOR_AGE;
export const isMinor = (age: number | null) => age !== null && age < ADULT_AGE;

export interface MemberLike {
  id: number;
  name: string;
  dob: string | null;
  residency: string | null;
}

export interface MemberFigures<M extends MemberLike> {
  member: M;
  net: number;
  holdings: number;
  loans: number;
  lifeCover: number;
  /** Holdings that ask for a nominee and have none, in the model's order. */
  missingNominees: ManualRow[];
  age: number | null;
  share: number;
}

function lifeCoverOf(row: ManualRow): number {
  const type = ASSET_TYPE_BY_KEY[row.asset.type];
  if (!type?.lifeCover) return 0;
  try {
    const v = type.lifeCover(row.data);
    return Number.isFinite(v) ? v : 0;
  } catch {
    return 0;
  }
}

export const asksForNominee = (type: string) => ASSET_TYPE_BY_KEY[type]?.nominee === "flag";

/** Each member's figures from the whole-family model, in the members' order. */
export function memberFigures<M extends MemberLike>(
  members: ReadonlyArray<M>,
  model: Pick<PortfolioModel, "positions" | "manual" | "byMember"> | undefined,
  today: string,
): MemberFigures<M>[] {
  const nets = new Map((model?.byMember ?? []).map((b) => [b.member.id, b.net]));
  const rows = members.map((member) => {
    const open = (model?.positions ?? []).filter((p) => !p.closed && p.memberId === member.id);
    const manual = (model?.manual ?? []).filter((r) => r.asset.member_id === member.id);
    return {
      member,
      net: nets.get(member.id) ?? 0,
      holdings: open.length + manual.length,
      loans: manual.filter((r) => r.liability).reduce((s, r) => s + r.value, 0),
      lifeCover: manual.reduce((s, r) => s + lifeCoverOf(r), 0),
      missingNominees: manual.filter((r) => !r.liability && asksForNominee(r.asset.type) && !(r.asset.nominee ?? "").trim()),
      age: ageOn(member.dob, today),
      share: 0,
    };
  });
  const positive = rows.reduce((s, r) => s + Math.max(0, r.net), 0);
  for (const r of rows) r.share = positive > 0 ? Math.max(0, r.net) / positive : 0;
  return rows;
}

export function familyCounts(rows: ReadonlyArray<{ age: number | null; member: MemberLike }>) {
  return {
    seniors: rows.filter((r) => isSenior(r.age)).length,
    minors: rows.filter((r) => isMinor(r.age)).length,
    nonResidents: rows.filter((r) => !!r.member.residency && r.member.residency !== "resident").length,
  };
}

/** "3 holdings have no nominee set" / "1 holding has no nominee set". */
export function nomineeNotice(n: number): string {
  return `${count(n, "holding has", "holdings have")} no nominee set`;
}
