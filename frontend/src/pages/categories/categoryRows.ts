/**
 * What the property, insurance and loan lists show for each holding: one row per asset built
 * from the portfolio model, the figures above each type's table, and the texts of time left.
 */
import { ASSET_TYPE_BY_KEY, readNumber, type NextDue, type ScreenCategory } from "@/engines/catalog";
import { addMonths, daysBetween, EM_DASH } from "@/engines/dates";
import { loanSummary, type LoanSummary } from "@/engines/loans/cost";
import { loanKind } from "@/engines/loans/kinds";
import { emiDue } from "@/engines/loans/schedule";
import type { ManualRow } from "@/engines/portfolio";
import { count } from "@/engines/plural";

export const CATEGORY_HEADERS: Readonly<Record<ScreenCategory, { title: string; blurb: string }>> = {
  fixed: { title: "Fixed income", blurb: "FDs, RDs, PPF, EPF, NPS, post office schemes, bonds and bank balances." },
  property: { title: "Property & gold", blurb: "Homes, land, jewellery, coins and Sovereign Gold Bonds." },
  insurance: {
    title: "Insurance",
    blurb:
      "Term, health and savings policies. Savings policies count in your net worth at their surrender value; cover amounts are shown separately and don't.",
  },
  loan: { title: "Loans", blurb: "Home, car and personal loans. Outstanding balances reduce your net worth." },
};

export interface TypeBlock {
  title: string;
  subtitle: string | null;
  noun: string;
  nouns: string;
}

const TYPE_BLOCKS: Readonly<Record<string, TypeBlock>> = {
  real_estate: { title: "Real estate", subtitle: "Market values you record. Revalue once a year.", noun: "property", nouns: "properties" },
  gold: { title: "Gold", subtitle: "Valued at today's price per gram, including duty", noun: "holding", nouns: "holdings" },
  sgb: {
    title: "Sovereign Gold Bonds",
    subtitle: "Gold price plus 2.5% a year · no new issues since Feb 2024",
    noun: "bond",
    nouns: "bonds",
  },
  other_asset: { title: "Other assets", subtitle: "Anything else of value", noun: "asset", nouns: "assets" },
  term: { title: "Term insurance", subtitle: "Pure cover for the family; nothing comes back at the end", noun: "policy", nouns: "policies" },
  health: {
    title: "Health insurance",
    subtitle: "Renew before the due date to keep waiting periods and no-claim bonus",
    noun: "policy",
    nouns: "policies",
  },
  life: {
    title: "Endowment, ULIP & money-back",
    subtitle: "Valued at their surrender value, and counted in net worth",
    noun: "policy",
    nouns: "policies",
  },
  loan: { title: "Loans", subtitle: "Outstanding falls with every EMI", noun: "loan", nouns: "loans" },
};

/** A type's block heading; the gold subtitle names today's price when one is known. */
export function typeBlock(type: string, goldPrice?: string | null): TypeBlock {
  const block = TYPE_BLOCKS[type] ?? {
    title: ASSET_TYPE_BY_KEY[type]?.label ?? type,
    subtitle: null,
    noun: "holding",
    nouns: "holdings",
  };
  if (type === "gold" && goldPrice) return { ...block, subtitle: `24K at ${goldPrice}/g, including duty` };
  return block;
}

export interface PropertyPreset {
  key: "rented" | "home" | "plot" | "build";
  label: string;
  short: string;
  presets: { kind: string; use: string };
}

export const PROPERTY_PRESETS: ReadonlyArray<PropertyPreset> = [
  {
    key: "rented",
    label: "Flat or house to rent out",
    short: "Often on a home loan; rent and maintenance come and go",
    presets: { kind: "Apartment", use: "let_out" },
  },
  { key: "home", label: "Home you live in", short: "Interest and principal count for tax", presets: { kind: "Apartment", use: "self_occupied" } },
  { key: "plot", label: "Plot for investment", short: "Bought to hold and sell later", presets: { kind: "Plot", use: "vacant" } },
  {
    key: "build",
    label: "Plot, then build a home",
    short: "Plot first, then construction in stages, maybe two loans",
    presets: { kind: "House", use: "under_construction" },
  },
];

export const PREMIUM_PERIODS: Readonly<Record<string, number>> = {
  yearly: 1,
  "half-yearly": 2,
  quarterly: 4,
  monthly: 12,
  single: 0,
};

const text = (v: unknown): string => (typeof v === "string" ? v : v == null ? "" : String(v));

/** A policy's premiums over a year; health cover renews once a year whatever its stated frequency. */
export function yearlyPremium(holding: Pick<ManualRow, "asset" | "data">): number {
  const premium = readNumber(holding.data.premium);
  if (holding.asset.type === "health") return premium;
  const frequency = holding.data.frequency;
  if (frequency == null || frequency === "") return premium;
  const periods = PREMIUM_PERIODS[text(frequency)];
  return premium * (periods ?? 1);
}

/** The EMI an open loan asks for this month; 0 for anything else. */
export function monthlyEmi(holding: Pick<ManualRow, "asset" | "data">, today: string): number {
  if (holding.asset.type !== "loan" || holding.asset.is_closed) return 0;
  return emiDue(holding.data, today);
}

/** "7 months", "2 yr 3 mo"; a month is 30.44 days. */
export function timeLeft(from: string, to: string): string {
  const months = Math.max(0, Math.round(daysBetween(from, to) / 30.44));
  if (months < 12) return count(months, "month");
  return `${Math.floor(months / 12)} yr ${months % 12} mo`;
}

/** The badge before a due date within 30 days: "today", "12 days", "1 day". */
export function dueBadge(today: string, due: string | null, closed: boolean): string | null {
  if (!due || closed) return null;
  const days = daysBetween(today, due);
  if (days < 0 || days > 30) return null;
  if (days === 0) return "today";
  return count(days, "day");
}

export interface CategoryRow {
  id: number;
  type: string;
  name: string;
  memberId: number | null;
  closed: boolean;
  due: string | null;
  value: number;
  invested: number;
  gain: number;
  search: string;
  groups: { institution: string; kind: string };
  cover: number;
  premium: number;
  next: NextDue | null;
  valuedOn: string | null;
  stale: boolean;
  cagr: number | null;
  loanEmi: number;
  repaid: number | null;
  loan: LoanSummary | null;
  linked: string | null;
  data: Record<string, unknown>;
}

const STALE_DAYS = 180;

function coverOf(type: string, data: Record<string, unknown>): number {
  const t = ASSET_TYPE_BY_KEY[type];
  return (t?.lifeCover?.(data) ?? 0) + (t?.healthCover?.(data) ?? 0);
}

/** One list row of a manual holding; `namesById` resolves a loan's linked property, active or closed. */
export function categoryRow(
  holding: ManualRow,
  today: string,
  namesById: ReadonlyMap<number, string>,
): CategoryRow {
  const { asset, data } = holding;
  const type = asset.type;
  const t = ASSET_TYPE_BY_KEY[type];
  const closed = !!asset.is_closed;
  const isInsurance = t?.category === "insurance";
  const isLoan = type === "loan";
  const next = t ? t.nextDue(data, today) : null;

  let due: string | null;
  if (isInsurance) due = next?.date ?? null;
  else if (type === "sgb") due = data.issue_date ? addMonths(text(data.issue_date), 96) : null;
  else due = holding.maturity;

  const cover = coverOf(type, data);
  const value = type === "term" || type === "health" ? cover : holding.value;
  const invested = holding.invested;

  const idField = t?.idField;
  const institutionText = text(asset.institution ?? data.institution);
  const search = [institutionText, idField ? data[idField] : "", data.kind, data.form, data.address]
    .map(text)
    .filter(Boolean)
    .join(" ");

  const institution = institutionText.trim() || EM_DASH;
  const kind = isLoan ? loanKind(data).label : text(data.kind) || text(data.form) || EM_DASH;

  const valuedOn = data.valued_on ? text(data.valued_on) : null;
  const stale = valuedOn !== null && daysBetween(valuedOn, today) > STALE_DAYS;

  let cagr: number | null = null;
  if (type === "real_estate" && data.purchase_date && invested > 0) {
    const years = daysBetween(text(data.purchase_date), today) / 365;
    if (years > 1) cagr = Math.pow(value / invested, 1 / years) - 1;
  }

  const loan = isLoan ? loanSummary(data, today) : null;
  let repaid: number | null = null;
  if (isLoan) {
    const principal = readNumber(data.principal);
    repaid = loan ? loan.repaidPct : principal > 0 ? Math.max(0, 1 - holding.value / principal) : 0;
  }
  const propertyId = isLoan ? Number(data.property_id) : NaN;
  const linked = Number.isFinite(propertyId) && propertyId > 0 ? (namesById.get(propertyId) ?? null) : null;

  return {
    id: asset.id,
    type,
    name: asset.name,
    memberId: asset.member_id,
    closed,
    due,
    value,
    invested,
    gain: value - invested,
    search,
    groups: { institution, kind },
    cover,
    premium: isInsurance ? yearlyPremium(holding) : 0,
    next,
    valuedOn,
    stale,
    cagr,
    loanEmi: isLoan && !closed ? emiDue(data, today) : 0,
    repaid,
    loan,
    linked,
    data,
  };
}

export interface BlockStat {
  value: number;
  label: string;
  compact?: boolean;
}

const sum = (rows: ReadonlyArray<CategoryRow>, pick: (r: CategoryRow) => number) => rows.reduce((s, r) => s + pick(r), 0);

/** The figures beside a type block's title, over its active rows. */
export function blockStats(type: string, active: ReadonlyArray<CategoryRow>): BlockStat[] {
  switch (type) {
    case "term":
      return [
        { value: sum(active, (r) => r.cover), label: "cover", compact: true },
        { value: sum(active, (r) => r.premium), label: "premium a year" },
      ];
    case "health":
      return [
        { value: sum(active, (r) => r.cover), label: "sum insured" },
        { value: sum(active, (r) => r.premium), label: "premium a year" },
      ];
    case "life":
      return [
        { value: sum(active, (r) => r.value), label: "surrender value" },
        { value: sum(active, (r) => r.invested), label: "premiums paid" },
      ];
    case "loan":
      return [
        { value: sum(active, (r) => r.value), label: "outstanding" },
        { value: sum(active, (r) => r.loanEmi), label: "EMI a month" },
      ];
    default: {
      const value = sum(active, (r) => r.value);
      const cost = sum(active, (r) => r.invested);
      const stats: BlockStat[] = [{ value, label: "value" }];
      if (Math.round(value) !== Math.round(cost)) stats.push({ value: cost, label: "cost" });
      return stats;
    }
  }
}
