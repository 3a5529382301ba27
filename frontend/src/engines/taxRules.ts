/**
 * Income-tax rules by financial year and one member's figures for the tax
 * planner: the old-regime deductions (investments and premiums, health
 * insurance, the extra NPS deduction), interest income by bank against the
 * TDS threshold, and house property. A second function finds, for every
 * resident FD, the years in which its bank will deduct TDS because the
 * member's interest there crosses the threshold.
 *
 * Plain records in, figures out: nothing here reads the ledger.
 */
import { catalogMaturity, normalizeSmallSaving } from "./catalog";
import { addMonths, addDays, fyEnd, fyLabel, fyOf, fyStart, inFy } from "./dates";
import { depositPayouts, depositSpans, depositTerms, depositValue, rdValue, scheduleDates } from "./deposits";
import { readJsonObject } from "./json";
import { loanKind } from "./loans/kinds";
import { loanSchedule } from "./loans/schedule";
import { fmtNum } from "./money";
import { runSteps, type Steps } from "./slices";
import { npsFyContributions } from "./nps";
import type { PropertyModel } from "./property";
import { housePropertyTax, type HousePropertyTax } from "./propertyReturns";

type Data = Record<string, unknown>;

/** The year a new income-tax act takes effect: its section numbers and form names apply from it. */
export const NEW_ACT_FROM = 2026;

export interface TaxLabels {
  c80: string;
  d80: string;
  nps: string;
  tds: string;
  form: string;
  act: string;
}

const OLD_LABELS: TaxLabels = {
  c80: "Section 80C",
  d80: "Section 80D",
  nps: "Section 80CCD(1B)",
  tds: "Section 194A",
  form: "Form 15G / 15H",
  act: "Income-tax Act 1961",
};
const NEW_LABELS: TaxLabels = {
  c80: "Section 123 (old 80C)",
  d80: "Section 126 (old 80D)",
  nps: "NPS extra (old 80CCD(1B))",
  tds: "Section 393 (old 194A)",
  form: "Form 121",
  act: "Income-tax Act 2025",
};

export function taxLabels(fy: number): TaxLabels {
  return fy < NEW_ACT_FROM ? OLD_LABELS : NEW_LABELS;
}

export const TAX_LIMITS = {
  c80: 150_000,
  d80: 25_000,
  d80Senior: 50_000,
  nps: 50_000,
  tds: 50_000,
  tdsSenior: 100_000,
} as const;

export const SENIOR_AGE = 60;
export const TDS_RATE = 0.1;
export const NRO_TDS_RATE = 0.312;
/** A loss from house property is set off against other income up to this a year, across all properties. */
export { LOSS_SET_OFF_LIMIT as HOUSE_LOSS_SET_OFF } from "./propertyReturns";

/** The interest a bank may pay in a year before it deducts TDS. */
export function tdsThreshold(fy: number, senior: boolean): number {
  if (fy < 2025) return senior ? 50_000 : 40_000;
  return senior ? TAX_LIMITS.tdsSenior : TAX_LIMITS.tds;
}

/** Payments a year of each premium frequency; anything else counts once. */
export const PREMIUM_FREQUENCY: Readonly<Record<string, number>> = { yearly: 1, "half-yearly": 2, quarterly: 4, monthly: 12, single: 0 };

/** Months between a bond's coupons; anything else is yearly. */
export const COUPON_MONTHS: Readonly<Record<string, number>> = { yearly: 12, "half-yearly": 6, quarterly: 3, monthly: 1 };

/** A stored amount: numbers as they are, else the leading number of the text without commas; 0 when none. */
export function taxNumber(v: unknown): number {
  if (typeof v === "number") return Number.isFinite(v) ? v : 0;
  const n = parseFloat(String(v ?? "").replace(/,/g, ""));
  return Number.isFinite(n) ? n : 0;
}

const str = (v: unknown): string => (typeof v === "string" ? v : "");

/** Senior in a year once the 60th birthday has come by the year's last day. */
export function isSenior(dob: string | null | undefined, fy: number): boolean {
  if (!dob) return false;
  return addMonths(dob, 12 * SENIOR_AGE) <= fyEnd(fy);
}

// ------------------------------------------------------------------ items

export type TaxSource = "entered" | "auto" | "missing";

export interface TaxItem {
  key: string;
  label: string;
  detail?: string;
  amount: number | null;
  source: TaxSource;
}

export interface TaxSection {
  key: "c80" | "d80" | "nps";
  title: string;
  limit: number;
  used: number;
  items: TaxItem[];
}

/** What the user typed wins (an entered 0 too); else the automatic amount; else missing. */
export function taxItem(
  key: string,
  label: string,
  auto: number | null,
  entered: Readonly<Record<string, number | null | undefined>>,
  detail?: string,
): TaxItem {
  const typed = entered[key];
  const base = detail === undefined ? { key, label } : { key, label, detail };
  if (typed !== undefined && typed !== null) return { ...base, amount: typed, source: "entered" };
  if (auto !== null) return { ...base, amount: auto, source: "auto" };
  return { ...base, amount: null, source: "missing" };
}

/** A policy counts in a year only while in force: not closed before it, not bought after it. */
export function policyInForce(data: Data, fy: number): boolean {
  const closed = readJsonObject(data.closed);
  if (str(closed.date) && str(closed.date) < fyStart(fy)) return false;
  return !(str(data.start) && str(data.start) > fyEnd(fy));
}

/** Premiums falling due in a year. */
export function premiumsDueInFy(data: Data, fy: number): number {
  const premium = taxNumber(data.premium);
  if (premium === 0 || !policyInForce(data, fy)) return 0;
  const frequency = str(data.frequency) || "yearly";
  if (frequency === "single") return inFy(str(data.next_due), fy) ? premium : 0;
  if (str(data.end_date) && str(data.end_date) < fyStart(fy)) return 0;
  return premium * (PREMIUM_FREQUENCY[frequency] ?? 1);
}

// --------------------------------------------------------------- interest

export interface Holding {
  id: number;
  type: string;
  name: string;
  institution?: string | null;
  data: Data | string | null;
}

/** Interest a deposit, recurring deposit or bond earns in a financial year. */
export function interestInFy(holding: Pick<Holding, "type" | "data">, fy: number): number {
  const S = fyStart(fy);
  const E = fyEnd(fy);
  const next = fyStart(fy + 1);
  const raw = readJsonObject(holding.data);
  const data = holding.type === "small_saving" ? normalizeSmallSaving(raw) : raw;

  if (holding.type === "fd" || holding.type === "small_saving") {
    let total = 0;
    // Asked for every year of every deposit: the terms' spans alone, not each term valued on each year's end.
    for (const { term, ended } of depositSpans(data)) {
      const start = str(term.start);
      if (!start) continue;
      const end = ended ?? (str(term.maturity) || next);
      const from = start > S ? start : S;
      const to = end < next ? end : next;
      if (from > to) continue;
      if (term.payout === "payout") {
        total += depositPayouts(term, to)
          .filter((p) => p.date >= S && p.date < next)
          .reduce((s, p) => s + p.amount, 0);
      } else {
        total += depositValue(term, to) - depositValue(term, from);
      }
    }
    return Math.max(0, total);
  }

  if (holding.type === "rd") {
    const start = str(data.start);
    if (!start) return 0;
    const rd = { installment: taxNumber(data.installment), rate: taxNumber(data.rate) / 100, start, months: taxNumber(data.months) };
    const before = addDays(S, -1);
    const atEnd = rdValue(rd, E);
    const atStart = rdValue(rd, before);
    return Math.max(0, atEnd.value - atStart.value - (atEnd.paid - atStart.paid));
  }

  if (holding.type === "bond" && str(data.issue_date) && data.coupon_freq !== "cumulative") {
    const issue = str(data.issue_date);
    const frequency = str(data.coupon_freq);
    const months = COUPON_MONTHS[frequency] ?? 12;
    const coupon = (taxNumber(data.face_value) * (taxNumber(data.units) || 1) * taxNumber(data.coupon) * months) / 100 / 12;
    const maturity = str(data.maturity);
    const dates = scheduleDates(issue, frequency || "yearly", maturity && maturity < E ? maturity : E);
    return dates.filter((d) => d > issue && d >= S).length * coupon;
  }
  return 0;
}

export interface InterestRow {
  institution: string;
  amount: number;
  exempt: number;
  nro: number;
  tdsLikely: boolean;
}

// ------------------------------------------------------------------- plan

export interface TaxPlanInputs {
  fy: number;
  dob: string | null;
  asOf: string;
  holdings: ReadonlyArray<Holding>;
  elss: ReadonlyArray<{ date: string; amount: number; name: string }>;
  entered: Readonly<Record<string, number | null | undefined>>;
  properties: ReadonlyArray<{ id: number; name: string; input: PropertyModel }>;
}

export interface TaxPlan {
  fy: number;
  fyLabel: string;
  newAct: boolean;
  senior: boolean;
  labels: TaxLabels;
  sections: TaxSection[];
  interest: InterestRow[];
  interestTotal: number;
  tdsThreshold: number;
  house: Array<{ id: number; name: string; tax: HousePropertyTax }>;
}

const ENTER_DETAIL: Readonly<Record<string, string>> = {
  ppf: "Enter deposits made in the year",
  ssy: "Enter deposits made in the year",
  epf: "Enter your share of EPF made in the year",
};

export function buildTaxPlan(inputs: TaxPlanInputs): TaxPlan {
  const { fy, asOf, entered } = inputs;
  const senior = isSenior(inputs.dob, fy);
  const threshold = tdsThreshold(fy, senior);
  const holdings = inputs.holdings.map((h) => ({ ...h, data: readJsonObject(h.data) }));
  const ofType = (type: string) => holdings.filter((h) => h.type === type);
  const item = (key: string, label: string, auto: number | null, detail?: string) => taxItem(key, label, auto, entered, detail);
  const house = inputs.properties.map((p) => ({ id: p.id, name: p.name, tax: housePropertyTax(p.input, fy, "old") }));

  const c80: TaxItem[] = [];
  for (const type of ["ppf", "ssy", "epf"]) {
    for (const h of ofType(type)) c80.push(item(`c80:${h.id}`, h.name, null, ENTER_DETAIL[type]));
  }
  for (const h of ofType("fd")) {
    if (h.data.tax_saver !== "yes") continue;
    const first = depositTerms(h.data, asOf)[0];
    if (first && inFy(str(first.start), fy)) c80.push(item(`c80:${h.id}`, h.name, taxNumber(first.principal), "Tax-saver FD opened this year"));
  }
  for (const h of ofType("small_saving")) {
    if (!inFy(str(h.data.start), fy)) continue;
    if (h.data.scheme === "NSC") c80.push(item(`c80:${h.id}`, h.name, taxNumber(h.data.principal), "NSC bought this year"));
    if (h.data.scheme === "SCSS") c80.push(item(`c80:${h.id}`, h.name, taxNumber(h.data.principal), "SCSS deposit this year"));
  }
  for (const h of [...ofType("term"), ...ofType("life")]) {
    const premiums = premiumsDueInFy(h.data, fy);
    if (premiums > 0) c80.push(item(`c80:${h.id}`, h.name, premiums, "Premiums due this year"));
  }
  const elss = inputs.elss.filter((e) => inFy(e.date, fy));
  if (elss.length) {
    const names = [...new Set(elss.map((e) => e.name))];
    const more = names.length > 2 ? ` +${names.length - 2}` : "";
    c80.push(item("c80:elss", "ELSS mutual funds", elss.reduce((s, e) => s + e.amount, 0), names.slice(0, 2).join(", ") + more));
  }
  for (const p of house) {
    if (p.tax.stampDuty80c > 0) c80.push(item(`c80:stamp:${p.id}`, `Stamp duty & registration · ${p.name}`, p.tax.stampDuty80c, "Paid this year on a home"));
  }
  for (const h of ofType("loan")) {
    if (loanKind(h.data).key !== "home" || !str(h.data.start)) continue;
    const linked = house.find((p) => h.data.property_id !== undefined && h.data.property_id !== null && p.id === Number(h.data.property_id));
    if (linked?.tax.notApplicable) continue;
    const principal = loanSchedule(h.data)
      .filter((r) => inFy(r.date, fy))
      .reduce((s, r) => s + r.principal, 0);
    if (principal > 0) c80.push(item(`c80:${h.id}`, h.name, principal, "Principal repaid this year"));
  }
  c80.push(item("c80:other", "Other (tuition fees, ULIP, …)", entered["c80:other"] ?? 0));

  const d80: TaxItem[] = [];
  for (const h of ofType("health")) {
    if (!policyInForce(h.data, fy)) continue;
    const premium = taxNumber(h.data.premium);
    d80.push(item(`d80:${h.id}`, h.name, premium || null, str(h.data.covered) ? `Covers ${str(h.data.covered)}` : undefined));
  }
  d80.push(
    item("d80:parents", "Parents' policy / check-ups", entered["d80:parents"] ?? 0, "Separate ₹25,000 limit (₹50,000 if a parent is 60+), not counted here"),
  );

  const nps: TaxItem[] = [];
  for (const h of ofType("nps")) {
    if ((str(h.data.tier) || "I") !== "I") continue;
    const c = npsFyContributions(h.data, fy, asOf);
    if (c.covered || c.any) {
      const detail =
        "Your own contributions" +
        (c.covered ? "" : " in the statements imported so far") +
        (c.employer > 0 ? ` · employer's ${fmtNum(c.employer)} is under 80CCD(2), not counted here` : "");
      nps.push(item(`nps:${h.id}`, h.name, c.own, detail));
    } else {
      nps.push(item(`nps:${h.id}`, h.name, null, "Enter your own Tier I contributions, or import the year's NPS statement"));
    }
  }

  const used = (items: TaxItem[]) => items.reduce((s, i) => s + (i.amount ?? 0), 0);
  const sections: TaxSection[] = [
    { key: "c80", title: "Investments and premiums", limit: TAX_LIMITS.c80, used: used(c80), items: c80 },
    {
      key: "d80",
      title: "Health insurance",
      limit: senior ? TAX_LIMITS.d80Senior : TAX_LIMITS.d80,
      used: used(d80.filter((i) => i.key !== "d80:parents")),
      items: d80,
    },
    { key: "nps", title: "NPS, over and above the ₹1.5 L", limit: TAX_LIMITS.nps, used: used(nps), items: nps },
  ];

  const rows = new Map<string, InterestRow>();
  for (const h of holdings) {
    if (!["fd", "rd", "small_saving", "bond"].includes(h.type)) continue;
    const amount = interestInFy(h, fy);
    if (!(amount > 0)) continue;
    const bank = (h.institution ?? "").trim() || (h.type === "small_saving" ? "Post office" : h.name);
    const row = rows.get(bank) ?? { institution: bank, amount: 0, exempt: 0, nro: 0, tdsLikely: false };
    row.amount += amount;
    const kind = str(h.data.account_kind);
    if (kind === "nre" || kind === "fcnr") row.exempt += amount;
    if (kind === "nro") row.nro += amount;
    rows.set(bank, row);
  }
  const interest = [...rows.values()]
    .map((r) => ({ ...r, tdsLikely: r.amount - r.exempt - r.nro > threshold }))
    .sort((a, b) => b.amount - a.amount);

  return {
    fy,
    fyLabel: fyLabel(fy),
    newAct: fy >= NEW_ACT_FROM,
    senior,
    labels: taxLabels(fy),
    sections,
    interest,
    interestTotal: interest.reduce((s, r) => s + r.amount - r.exempt, 0),
    tdsThreshold: threshold,
    house,
  };
}

// ------------------------------------------------------- TDS on deposits

export interface DepositAsset extends Holding {
  member_id: number | null;
}

/** For every resident FD, the financial years in which its bank will deduct TDS. */
export function tdsLikelyYears(
  assets: ReadonlyArray<DepositAsset>,
  dobOf: (memberId: number | null) => string | null | undefined,
  asOf: string,
): Map<number, number[]> {
  return runSteps(tdsLikelyYearSteps(assets, dobOf, asOf));
}

/** `tdsLikelyYears` in steps, one deposit at a time: a family with hundreds of deposits is too many for one. */
export function* tdsLikelyYearSteps(
  assets: ReadonlyArray<DepositAsset>,
  dobOf: (memberId: number | null) => string | null | undefined,
  asOf: string,
): Steps<Map<number, number[]>> {
  const buckets = new Map<string, number>();
  const ranges: Array<{ asset: DepositAsset; bank: string; from: number; to: number }> = [];
  for (const asset of assets) {
    if (asset.type !== "fd" && asset.type !== "rd") continue;
    yield;
    const data = readJsonObject(asset.data);
    if ((str(data.account_kind) || "resident") !== "resident") continue;
    const start = asset.type === "fd" ? str(depositSpans(data)[0]?.term.start) : str(data.start);
    if (!start) continue;
    const maturity = catalogMaturity(asset.type, data);
    const closed = str(readJsonObject(data.closed).date);
    const end = closed || (maturity && maturity > asOf ? maturity : asOf);
    const bank = ((asset.institution ?? "").trim() || `${asset.name}#${asset.id}`).toLowerCase();
    const range = { asset: { ...asset, data }, bank, from: fyOf(start), to: fyOf(end) };
    ranges.push(range);
    for (let fy = range.from; fy <= range.to; fy++) {
      const key = `${asset.member_id}|${bank}|${fy}`;
      buckets.set(key, (buckets.get(key) ?? 0) + interestInFy(range.asset, fy));
    }
  }
  const out = new Map<number, number[]>();
  for (const { asset, bank, from, to } of ranges) {
    if (asset.type !== "fd") continue;
    const years: number[] = [];
    const dob = dobOf(asset.member_id) ?? null;
    for (let fy = from; fy <= to; fy++) {
      if ((buckets.get(`${asset.member_id}|${bank}|${fy}`) ?? 0) > tdsThreshold(fy, isSenior(dob, fy))) years.push(fy);
    }
    out.set(asset.id, years);
  }
  return out;
}
