/**
 * The catalog of everything the family holds or owes that is not a market
 * security: nineteen asset types, each with its screen category, asset
 * class, form fields (which make up the row's `data`), and the rules that
 * value it, give its maturity and next payment, and close it. Net worth is
 * grouped by the ten asset classes everywhere.
 *
 * Valuation that needs real work is delegated to the deposit and loan
 * engines; here is static data and small pure functions.
 */
import { addMonths, todayIso, type DateKind } from "./dates";
import {
  annuityStatus,
  apyStatus,
  bondStatus,
  DEFAULT_RATES,
  depositSummary,
  growBalance,
  rdValue,
} from "./deposits";
import { readJsonObject } from "./json";
import { loanKind, loanKinds } from "./loans/kinds";
import { loanPlan, loanSchedule, outstandingOn } from "./loans/schedule";
import { ownershipShare } from "./property";

type Data = Record<string, unknown>;

// ---------------------------------------------------------------- classes

export type AssetClass =
  | "stocks"
  | "mf_equity"
  | "mf_debt"
  | "retirement"
  | "fixed"
  | "real_estate"
  | "gold"
  | "cash"
  | "insurance"
  | "other";

export const ASSET_CLASSES: ReadonlyArray<{ key: AssetClass; label: string }> = [
  { key: "stocks", label: "Stocks & ETFs" },
  { key: "mf_equity", label: "Equity funds" },
  { key: "mf_debt", label: "Debt & hybrid funds" },
  { key: "retirement", label: "EPF · PPF · NPS" },
  { key: "fixed", label: "FDs & bonds" },
  { key: "real_estate", label: "Real estate" },
  { key: "gold", label: "Gold" },
  { key: "cash", label: "Cash & savings" },
  { key: "insurance", label: "Insurance value" },
  { key: "other", label: "Other" },
];

export type ScreenCategory = "fixed" | "property" | "insurance" | "loan";

export const SCREEN_CATEGORIES: Readonly<Record<ScreenCategory, { path: string; label: string }>> = {
  fixed: { path: "/fixed", label: "Fixed income" },
  property: { path: "/property", label: "Property & gold" },
  insurance: { path: "/insurance", label: "Insurance" },
  loan: { path: "/loans", label: "Loans" },
};

// ------------------------------------------------------------ option lists

export interface FieldOption {
  value: string;
  label: string;
}

const same = (...labels: string[]): FieldOption[] => labels.map((l) => ({ value: l, label: l }));

export const COMPOUNDING_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "quarterly", label: "Quarterly" },
  { value: "monthly", label: "Monthly" },
  { value: "half-yearly", label: "Half-yearly" },
  { value: "yearly", label: "Yearly" },
  { value: "simple", label: "Simple interest" },
];
export const DAY_COUNT_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "actual_366", label: "Actual days (366 in a leap year)" },
  { value: "actual_365", label: "Actual days (365 always)" },
  { value: "periodic", label: "Rate ÷ 4 a quarter, then days ÷ 365" },
];
export const FREQUENCY_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "monthly", label: "Monthly" },
  { value: "quarterly", label: "Quarterly" },
  { value: "half-yearly", label: "Half-yearly" },
  { value: "yearly", label: "Yearly" },
  { value: "single", label: "One-off (single premium)" },
];
const REGULAR_FREQUENCIES = FREQUENCY_OPTIONS.filter((o) => o.value !== "single");
export const PAYOUT_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "cumulative", label: "Cumulative (reinvested)" },
  { value: "payout", label: "Paid out" },
];
export const ISSUER_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "bank", label: "Bank" },
  { value: "sfb", label: "Small finance bank" },
  { value: "nbfc", label: "NBFC (not DICGC-insured)" },
  { value: "company", label: "Company deposit (not insured)" },
];
export const ACCOUNT_KIND_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "resident", label: "Resident" },
  { value: "nre", label: "NRE (repatriable, tax-free interest)" },
  { value: "nro", label: "NRO" },
  { value: "fcnr", label: "FCNR (foreign currency)" },
];
export const TDS_SOURCE_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "deposit", label: "Taken from the FD itself" },
  { value: "savings", label: "Taken from my savings account" },
  { value: "none", label: "Not deducted (Form 15G / 15H)" },
];
export const TDS_TIMING_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "yearly", label: "Each 31 March and at maturity" },
  { value: "quarterly", label: "Every quarter" },
];
export const YES_NO_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "no", label: "No" },
  { value: "yes", label: "Yes" },
];
export const PURITY_OPTIONS: ReadonlyArray<FieldOption> = [
  { value: "24", label: "24K (999)" },
  { value: "22", label: "22K (916)" },
  { value: "18", label: "18K (750)" },
];
export const SAVINGS_CURRENCIES = ["INR", "USD", "EUR", "GBP", "SGD", "AED"] as const;

// ------------------------------------------------------------ reading data

const str = (v: unknown): string => (typeof v === "string" ? v : "");
const present = (v: unknown) => v !== undefined && v !== null && v !== "";

/** A stored number (commas allowed); anything unreadable is the fallback. */
export function readNumber(v: unknown, fallback = 0): number {
  if (typeof v === "number") return Number.isFinite(v) ? v : fallback;
  if (typeof v === "string" && v.trim() !== "") {
    const n = Number(v.replace(/,/g, "").trim());
    return Number.isFinite(n) ? n : fallback;
  }
  return fallback;
}

/** TDS applies to every account kind but NRE and FCNR. */
export function tdsApplies(d: Data): boolean {
  const kind = str(d.account_kind) || "resident";
  return kind !== "nre" && kind !== "fcnr";
}

// ------------------------------------------------------------ descriptors

export type FieldKind = "text" | "money" | "percent" | "number" | "months" | "date" | "select" | "property";

/** A field's default: a fixed value, or today's date. */
export const TODAY = "today" as const;

/** A date that must come after another field's date of the same holding, and the words when it does not. */
export interface DateOrder {
  key: string;
  message: string | ((d: Data) => string);
}

export interface AssetField {
  key: string;
  label: string;
  labelFor?: (d: Data) => string;
  kind: FieldKind;
  /** A date field's kind (see `DateKind`); may follow the holding's data. */
  dateKind?: DateKind | ((d: Data) => DateKind);
  /** A date field that must be later than another one. */
  after?: DateOrder;
  required?: boolean;
  default?: string | number | typeof TODAY;
  options?: ReadonlyArray<FieldOption>;
  showIf?: (d: Data) => boolean;
  hint?: string;
  hintFor?: (d: Data) => string | undefined;
  placeholder?: string;
  wide?: boolean;
  top?: boolean;
}

export interface InstitutionField {
  label: string;
  placeholder?: string;
  optional?: boolean;
}

export interface ValueContext {
  asOf: string;
  /** Rupees per gram of 24-carat gold, or null without a price. */
  goldPerGram: number | null;
  /** Rupees per unit of a currency. */
  fx: (currency: string) => number;
  /** Expected yearly rates (fractions) from the settings, by scheme. */
  rates: Partial<Record<"ppf" | "epf" | "nps" | "ssy", number>>;
  /** The row's currency (default "INR"). */
  currency?: string | null;
}

export interface AssetValue {
  value: number;
  invested: number;
  xirr?: number | null;
  estimated?: boolean;
  note?: string;
}

export interface NextDue {
  date: string;
  amount: number;
  label: string;
}

export interface CloseAction {
  action: string;
  done: string;
  amount: string | null;
}

export interface AssetType {
  type: string;
  label: string;
  short: string;
  noun: string;
  category: ScreenCategory;
  bucket: AssetClass;
  institution: InstitutionField | false | ((d: Data) => InstitutionField | false);
  nominee: "flag" | "optional" | "hidden";
  idField?: string;
  asOfField?: string;
  fields: AssetField[];
  value: (d: Data, ctx: ValueContext) => AssetValue;
  maturity: (d: Data) => string | null;
  nextDue: (d: Data, date: string) => NextDue | null;
  lifeCover?: (d: Data) => number;
  healthCover?: (d: Data) => number;
  liability?: boolean;
  /** Held in one person's name only (a PPF, a PRAN, a policy on one life): never joint. */
  individual?: boolean;
  closedToNew?: boolean;
  close?: CloseAction;
}

// ------------------------------------------------------------------ rules

/** Grams of gold of a purity, at the price of 24-carat gold. */
export function goldValue(grams: number, karat: number, pricePerGram: number): number {
  return (grams * karat * pricePerGram) / 24;
}

/** Small-saving schemes read as deposits: simple interest paid out; POMIS monthly, the rest quarterly; KVP doubles in 115 months. */
export function normalizeSmallSaving(data: Data): Data {
  const out: Data = { ...data, simple_payout: true };
  if (!present(out.payout_freq)) out.payout_freq = data.scheme === "POMIS" ? "monthly" : "quarterly";
  if (!present(out.maturity) && data.scheme === "KVP" && present(data.start)) out.maturity = addMonths(str(data.start), 115);
  return out;
}

const STEP_MONTHS: Readonly<Record<string, number>> = { yearly: 12, "": 12, "half-yearly": 6, quarterly: 3, monthly: 1 };

/** The first of date, date + step, … not before `on`; a single premium is due only on its own date. */
export function nextDueDate(date: string | null | undefined, frequency: string | null | undefined, on: string): string | null {
  if (!date) return null;
  const step = STEP_MONTHS[frequency ?? ""];
  if (step === undefined) return date >= on ? date : null;
  let d = date;
  for (let i = 0; i < 600 && d < on; ) d = addMonths(date, ++i * step);
  return d;
}

/** The institution field of a type, evaluated on the row's data (gold asks only for digital forms). */
export function institutionField(type: string, data: Data): InstitutionField | null {
  const t = ASSET_TYPE_BY_KEY[type];
  if (!t) return null;
  const f = typeof t.institution === "function" ? t.institution(data) : t.institution;
  return f || null;
}

export function categoryOf(type: string): ScreenCategory {
  return ASSET_TYPE_BY_KEY[type]?.category ?? "fixed";
}

/** The detail page of an asset. */
export function assetPath(type: string, id: number): string {
  return `${SCREEN_CATEGORIES[categoryOf(type)].path}/${id}`;
}

type BalanceScheme = "ppf" | "epf" | "nps" | "ssy";

function expectedRate(type: BalanceScheme, d: Data, ctx: ValueContext): number {
  if (present(d.rate)) return readNumber(d.rate) / 100;
  const set = ctx.rates[type];
  return set !== undefined && set !== null && Number.isFinite(set) ? set : DEFAULT_RATES[type];
}

function balanceValue(type: BalanceScheme, d: Data, ctx: ValueContext): AssetValue {
  const balance = readNumber(d.balance);
  const from = str(d.as_of) || ctx.asOf;
  const value = growBalance(balance, from, expectedRate(type, d, ctx), ctx.asOf, type === "nps" ? "smooth" : "fy");
  const contributed = readNumber(d.contributed);
  const out: AssetValue = { value, invested: contributed !== 0 ? contributed : balance };
  if (from < ctx.asOf) out.estimated = true;
  return out;
}

function depositValueOf(d: Data, ctx: ValueContext): AssetValue {
  const s = depositSummary(d, ctx.asOf);
  return { value: s.value, invested: s.invested, xirr: s.xirr };
}


function loanValue(d: Data, ctx: ValueContext): AssetValue {
  const plan = loanPlan(d);
  const invested = plan
    ? plan.payouts.filter((p) => p.date <= ctx.asOf).reduce((s, p) => s + p.amount, 0)
    : readNumber(d.principal);
  if (present(d.outstanding)) return { value: readNumber(d.outstanding), invested };
  return { value: outstandingOn(d, ctx.asOf, ctx.asOf), invested, estimated: true };
}

function loanMaturity(d: Data): string | null {
  if (!loanPlan(d)) return null;
  const rows = loanSchedule(d);
  if (rows.length) return rows[rows.length - 1].date;
  return present(d.start) ? addMonths(str(d.start), readNumber(d.months) - 1) : null;
}

function loanNextDue(d: Data, date: string): NextDue | null {
  const row = loanSchedule(d).find((r) => r.kind === "emi" && r.date >= date);
  return row ? { date: row.date, amount: row.emi, label: "EMI" } : null;
}

function premiumDue(d: Data, date: string, frequency: string | null, label: string): NextDue | null {
  const due = nextDueDate(str(d.next_due), frequency, date);
  return due ? { date: due, amount: readNumber(d.premium), label } : null;
}

const none = () => null;
const dateOrNull = (key: string) => (d: Data) => str(d[key]) || null;
const close = (action: string, done: string, amount: string | null = "Amount received"): CloseAction => ({ action, done, amount });
const inst = (label: string, placeholder?: string, optional?: boolean): InstitutionField => ({
  label,
  ...(placeholder !== undefined ? { placeholder } : {}),
  ...(optional ? { optional } : {}),
});

// ------------------------------------------------------------------ fields

type Extra = Partial<Omit<AssetField, "key" | "label" | "kind">>;
const field = (key: string, label: string, kind: FieldKind, extra: Extra = {}): AssetField => ({ key, label, kind, ...extra });
const req: Extra = { required: true };
const happened = (extra: Extra = {}): Extra => ({ dateKind: "happened", ...extra });
const ahead = (extra: Extra = {}): Extra => ({ dateKind: "ahead", ...extra });
const after = (key: string, message: DateOrder["message"]): Pick<Extra, "after"> => ({ after: { key, message } });
const AFTER_OPENING = after("start", "Must be after the opening date");
// Once renewed, a deposit's start is its latest renewal date, which may be planned ahead.
const openedOrRenewed = (d: Data): DateKind => (Array.isArray(d.history) && d.history.length ? "ahead" : "happened");
const select = (key: string, label: string, options: ReadonlyArray<FieldOption>, def?: string, extra: Extra = {}) =>
  field(key, label, "select", { options, ...(def !== undefined ? { default: def } : {}), ...extra });

const TDS_RATE_HINT = "Blank: 31.2% for NRO; 10% for resident once this bank's interest crosses ₹50,000 a year (₹1 L for seniors)";

const FD_FIELDS: AssetField[] = [
  field("account_no", "FD number", "text"),
  field("principal", "Amount deposited", "money", req),
  field("rate", "Interest rate (% a year)", "percent", req),
  field("start", "Opened on", "date", { ...req, dateKind: openedOrRenewed }),
  field("maturity", "Matures on", "date", ahead({ ...req, ...AFTER_OPENING })),
  select("compounding", "Compounding", COMPOUNDING_OPTIONS, "quarterly"),
  select("day_count", "Interest counted", DAY_COUNT_OPTIONS, undefined, { wide: true }),
  select("payout", "Interest", PAYOUT_OPTIONS, "cumulative"),
  select("payout_freq", "How often", REGULAR_FREQUENCIES, "quarterly", { showIf: (d) => d.payout === "payout" }),
  select("issuer", "Issuer type", ISSUER_OPTIONS, "bank", { hint: "Only bank deposits are covered by DICGC (₹5 L per bank)." }),
  select("tax_saver", "Tax-saver FD (5-year lock-in)", YES_NO_OPTIONS, "no"),
  select("account_kind", "Account type", ACCOUNT_KIND_OPTIONS, "resident"),
  select("tds_from", "TDS on interest", TDS_SOURCE_OPTIONS, "deposit", { showIf: tdsApplies, hint: "NRE and FCNR interest is tax-free" }),
  select("tds_freq", "TDS deducted", TDS_TIMING_OPTIONS, "yearly", {
    showIf: (d) => tdsApplies(d) && (str(d.tds_from) || "deposit") === "deposit" && d.payout !== "payout",
  }),
  field("tds_rate", "TDS rate (%)", "percent", {
    showIf: (d) => tdsApplies(d) && (str(d.tds_from) || "deposit") !== "none",
    hint: TDS_RATE_HINT,
  }),
];

function balanceFields(type: BalanceScheme): AssetField[] {
  const id: Record<BalanceScheme, AssetField> = {
    ppf: field("account_no", "PPF account number", "text"),
    epf: field("uan", "UAN", "text"),
    nps: field("pran", "PRAN", "text"),
    ssy: field("account_no", "SSY account number", "text"),
  };
  const extra: Record<BalanceScheme, AssetField[]> = {
    ppf: [field("opened", "Opened on", "date", happened({ hint: "PPF matures 15 years after the end of the year it was opened." }))],
    epf: [],
    nps: [select("tier", "Tier", [{ value: "I", label: "Tier I (pension)" }, { value: "II", label: "Tier II (withdrawable)" }], "I")],
    ssy: [field("opened", "Opened on", "date", happened({ hint: "Sukanya matures 21 years after opening." }))],
  };
  return [
    id[type],
    field("balance", "Balance", "money", req),
    field("as_of", "Balance on", "date", happened({ required: true, default: TODAY, ...after("opened", "Can't be before the account was opened") })),
    field("contributed", "Total contributed", "money", { hint: "Used to show gains. Leave blank if unknown." }),
    field("rate", "Expected return (% a year)", "percent", { placeholder: (DEFAULT_RATES[type] * 100).toFixed(2) }),
    ...extra[type],
  ];
}

const isLand = (d: Data) => d.kind === "Plot" || d.kind === "Agricultural land";
const notLedger = (d: Data) => !present(d.ledger);

const REAL_ESTATE_FIELDS: AssetField[] = [
  select("kind", "Type", same("Apartment", "House", "Plot", "Commercial", "Agricultural land"), "Apartment"),
  select(
    "use",
    "Used as",
    [
      { value: "let_out", label: "Let out" },
      { value: "self_occupied", label: "Self-occupied" },
      { value: "vacant", label: "Vacant / held for investment" },
      { value: "under_construction", label: "Under construction" },
    ],
    "self_occupied",
    { hint: "Decides how it's taxed" },
  ),
  field("purchase_price", "Purchase price", "money", { required: true, showIf: notLedger }),
  field("purchase_date", "Bought on", "date", happened({ required: true, showIf: notLedger })),
  field("stamp_duty", "Stamp duty & registration", "money", { showIf: notLedger }),
  field("current_value", "Current market value", "money", { required: true, showIf: notLedger }),
  field("valued_on", "Valued on", "date", happened({ default: TODAY, showIf: notLedger })),
  field("completed_on", "Construction completed on", "date", {
    dateKind: "happened",
    showIf: (d) => !isLand(d),
    hint: "For a house you built or bought under construction: interest paid before this is claimed in five parts",
  }),
  field("fmv_2001", "Value on 1 Apr 2001", "money", {
    showIf: (d) => present(d.purchase_date) && str(d.purchase_date) < "2001-04-01",
    hint: "Used as the cost for capital gains",
  }),
  field("address", "Address", "text"),
  field("area", "Area", "number", { hint: "Carpet or built-up, as you compare listings: gives cost, value and rent per sq ft" }),
  select("area_unit", "Area in", same("sq ft", "sq m", "sq yd"), "sq ft", { showIf: (d) => present(d.area) }),
  field("ownership_pct", "Your share (%)", "percent", { default: 100 }),
];

// Loan fields follow the kind of loan chosen at the top of the form.
const kindIs = (...keys: string[]) => (d: Data) => keys.includes(loanKind(d).key);
const staged = (d: Data) => loanKind(d).key === "home" && d.staged === "stages";
const educationOrStaged = (d: Data) => kindIs("education")(d) || staged(d);
const repaidInEmis = (d: Data) => !(kindIs("gold")(d) && (str(d.repayment) || "bullet") !== "emi");
const floating = (d: Data) => (str(d.rate_type) || String(loanKind(d).presets.rate_type ?? "")) === "floating";

const LOAN_FIELDS: AssetField[] = [
  select("kind", "Loan type", same(...loanKinds.map((k) => k.label)), "Home loan", {
    top: true,
    hint: "Decides what the form asks and what the loan's page shows",
  }),
  field("account_no", "Loan account number", "text"),
  field("item", "Bought", "text", { showIf: kindIs("consumer"), placeholder: "iPhone 16, Samsung TV…" }),
  field("price", "Purchase price", "money", { showIf: kindIs("consumer") }),
  field("discount", "Upfront discount", "money", {
    showIf: kindIs("consumer"),
    hint: "On a no-cost EMI the interest comes back to you as this upfront discount",
  }),
  field("vehicle", "Vehicle", "text", { showIf: kindIs("car", "two_wheeler"), placeholder: "Hyundai Creta SX, KA-03-…" }),
  field("on_road_price", "On-road price", "money", { showIf: kindIs("car", "two_wheeler") }),
  field("down_payment", "Down payment", "money", { showIf: kindIs("car", "two_wheeler") }),
  select(
    "purpose",
    "Taken for",
    same("Medical", "Wedding", "Travel", "Home renovation", "Paying off other debt", "Education", "Business", "Other"),
    "Other",
    { showIf: kindIs("personal") },
  ),
  field("student", "Student", "text", { showIf: kindIs("education"), placeholder: "Aarav Sharma" }),
  field("course", "Course", "text", { showIf: kindIs("education"), placeholder: "MS Computer Science" }),
  field("college", "College", "text", { showIf: kindIs("education"), placeholder: "University of Toronto" }),
  field("grams", "Gold pledged (grams)", "number", { showIf: kindIs("gold") }),
  select("karat", "Purity", PURITY_OPTIONS, "22", { showIf: kindIs("gold") }),
  field("principal", "Loan amount", "money", {
    required: true,
    labelFor: (d) => (educationOrStaged(d) ? "Amount sanctioned" : "Loan amount"),
  }),
  field("received", "Amount received", "money", {
    showIf: kindIs("personal"),
    hint: "If the processing fee was cut from what reached your account",
  }),
  field("rate", "Interest rate (% a year)", "percent", {
    required: true,
    hintFor: (d) =>
      kindIs("consumer")(d)
        ? "The rate on the EMI, even when the EMI is called no-cost"
        : "The rate it started at. Record later changes on the loan's page",
  }),
  select(
    "rate_type",
    "Rate is",
    [
      { value: "floating", label: "Floating" },
      { value: "fixed", label: "Fixed" },
    ],
    "floating",
    { showIf: (d) => loanKind(d).rateChoice },
  ),
  select(
    "benchmark",
    "Linked to",
    [
      { value: "repo", label: "RBI repo rate (EBLR / RLLR)" },
      { value: "mclr", label: "MCLR" },
      { value: "other", label: "Something else" },
    ],
    "repo",
    { showIf: (d) => loanKind(d).rateChoice && floating(d) },
  ),
  select(
    "repayment",
    "Repaid",
    [
      { value: "bullet", label: "All at the end (interest + principal)" },
      { value: "interest_only", label: "Interest monthly, principal at the end" },
      { value: "emi", label: "In EMIs" },
    ],
    "bullet",
    { showIf: kindIs("gold") },
  ),
  select(
    "gst_on_interest",
    "GST on interest",
    [
      { value: "yes", label: "Charged (card EMIs)" },
      { value: "no", label: "Not charged" },
    ],
    "yes",
    { showIf: kindIs("consumer") },
  ),
  select(
    "staged",
    "Paid out",
    [
      { value: "once", label: "All at once" },
      { value: "stages", label: "In stages (a flat being built)" },
    ],
    "once",
    { showIf: kindIs("home") },
  ),
  field("disbursed_on", "Loan taken on", "date", {
    dateKind: "happened",
    required: true,
    showIf: (d) => educationOrStaged(d) || kindIs("gold")(d),
    labelFor: (d) => (educationOrStaged(d) ? "First payout on" : "Loan taken on"),
  }),
  field("first_payout", "First payout", "money", {
    showIf: educationOrStaged,
    hint: "Leave blank if the whole amount was paid at once",
  }),
  select(
    "pre_emi",
    "Before EMIs start, interest is",
    [
      { value: "added", label: "Added to the loan" },
      { value: "paid", label: "Paid every month (pre-EMI)" },
    ],
    "added",
    {
      showIf: educationOrStaged,
      labelFor: (d) => (kindIs("education")(d) ? "While studying, interest is" : "Before EMIs start, interest is"),
    },
  ),
  field("start", "First EMI on", "date", {
    dateKind: "ahead",
    // Only where both are asked: a loan taken on a date pays its first EMI after it.
    after: {
      key: "disbursed_on",
      message: (d) => (educationOrStaged(d) ? "EMIs can't start before the first payout" : "The first EMI comes after the loan was taken"),
    },
    required: true,
    showIf: repaidInEmis,
    labelFor: (d) => (kindIs("education")(d) ? "EMIs start on" : "First EMI on"),
    hintFor: (d) => (kindIs("education")(d) ? "Usually six months to a year after the course ends" : undefined),
  }),
  field("months", "Tenure (months)", "months", {
    required: true,
    default: 240,
    hintFor: (d) => (kindIs("education")(d) ? "The repayment period, after the studies" : undefined),
  }),
  field("emi", "EMI", "money", { showIf: repaidInEmis, hint: "Leave blank to work it out from the rate and tenure" }),
  field("outstanding", "Outstanding today", "money", { hint: "Overrides the worked-out balance" }),
  field("foreclosure_pct", "Foreclosure charge (%)", "percent", {
    showIf: (d) => loanKind(d).closeEarly,
    hint: "Of what is owed, plus GST. Often 2–5% on fixed-rate loans",
  }),
  field("lock_in_months", "Lock-in (EMIs)", "months", {
    showIf: kindIs("personal", "car", "two_wheeler"),
    hint: "EMIs to pay before the loan can be closed",
  }),
  field("depreciation", "Value falls by (% a year)", "percent", {
    showIf: kindIs("car", "two_wheeler"),
    default: 15,
    hint: "To estimate the vehicle's value today",
  }),
  field("vehicle_value", "Value today", "money", {
    showIf: kindIs("car", "two_wheeler"),
    hint: "If you know it (a dealer quote, the insurance IDV); else it's estimated",
  }),
  field("property_id", "For property", "property", {
    showIf: kindIs("home", "lap", "other"),
    labelFor: (d) => (kindIs("lap")(d) ? "Property pledged" : "For property"),
    hintFor: (d) =>
      kindIs("lap")(d) ? "The property the loan is secured on" : "Its interest counts as a cost of that property, and in its tax",
  }),
];

const POLICY_START_HINT = "Used to show past premiums in Cash flow";

// ------------------------------------------------------------------ types

const balanceType = (
  type: BalanceScheme,
  label: string,
  short: string,
  noun: string,
  institution: InstitutionField,
  idField: string,
  closeAction: CloseAction,
): AssetType => ({
  type,
  label,
  short,
  noun,
  category: "fixed",
  bucket: "retirement",
  institution,
  nominee: "flag",
  individual: true,
  idField,
  asOfField: "as_of",
  fields: balanceFields(type),
  value: (d, ctx) => balanceValue(type, d, ctx),
  maturity: none,
  nextDue: none,
  close: closeAction,
});

export const ASSET_TYPES: ReadonlyArray<AssetType> = [
  {
    type: "fd",
    label: "Fixed deposit",
    short: "FD",
    noun: "FD",
    category: "fixed",
    bucket: "fixed",
    institution: inst("Bank / NBFC", "HDFC Bank"),
    nominee: "flag",
    idField: "account_no",
    fields: FD_FIELDS,
    value: depositValueOf,
    maturity: dateOrNull("maturity"),
    nextDue: none,
  },
  {
    type: "rd",
    label: "Recurring deposit",
    short: "RD",
    noun: "RD",
    category: "fixed",
    bucket: "fixed",
    institution: inst("Bank or post office", "State Bank of India"),
    nominee: "flag",
    idField: "account_no",
    fields: [
      field("account_no", "RD account number", "text"),
      field("installment", "Monthly instalment", "money", req),
      field("rate", "Interest rate (% a year)", "percent", req),
      field("start", "First instalment on", "date", happened(req)),
      field("months", "Tenure (months)", "months", { required: true, default: 12 }),
    ],
    value: (d, ctx) => {
      const start = str(d.start);
      if (!start) return { value: 0, invested: 0 };
      const { value, paid } = rdValue(
        { installment: readNumber(d.installment), rate: readNumber(d.rate) / 100, start, months: readNumber(d.months) },
        ctx.asOf,
      );
      return { value, invested: paid };
    },
    maturity: (d) => (present(d.start) && present(d.months) ? addMonths(str(d.start), readNumber(d.months)) : null),
    nextDue: none,
    close: close("Mark matured", "Matured"),
  },
  balanceType("ppf", "Public Provident Fund", "PPF", "PPF account", inst("Bank or post office", "State Bank of India"), "account_no", close("Close account", "Closed")),
  balanceType("epf", "Employees' Provident Fund", "EPF", "EPF account", inst("Employer", "Infosys"), "uan", close("Mark withdrawn", "Withdrawn")),
  balanceType("nps", "National Pension System", "NPS", "NPS account", inst("CRA", "Protean CRA"), "pran", close("Close account", "Closed")),
  balanceType("ssy", "Sukanya Samriddhi", "SSY", "Sukanya account", inst("Bank or post office", "State Bank of India"), "account_no", close("Close account", "Closed")),
  {
    type: "annuity",
    label: "Pension / annuity (PMVVY, LIC…)",
    short: "Annuity",
    noun: "annuity",
    category: "fixed",
    bucket: "retirement",
    institution: inst("Insurer / provider", "LIC"),
    nominee: "flag",
    idField: "policy_no",
    fields: [
      field("policy_no", "Policy number", "text"),
      select("scheme", "Scheme", same("PMVVY", "LIC Jeevan Akshay", "LIC Jeevan Shanti", "Insurer annuity", "Other"), "Insurer annuity", {
        hint: "PMVVY closed to new buyers in March 2023; existing policies pay until maturity.",
      }),
      field("purchase_price", "Purchase price", "money", req),
      field("purchase_date", "Bought on", "date", happened(req)),
      field("pension", "Pension per payout", "money", req),
      select("frequency", "How often", REGULAR_FREQUENCIES, "monthly"),
      field("start", "First payout on", "date", ahead({ ...req, ...after("purchase_date", "The first payout comes after it was bought") })),
      field("end", "Last payout on", "date", ahead({ hint: "Blank for a life annuity. PMVVY: 10 years.", ...after("start", "Must be after the first payout") })),
      select("refund", "Purchase price returned at the end", YES_NO_OPTIONS, "yes"),
    ],
    value: (d, ctx) => {
      const s = annuityStatus(d, ctx.asOf);
      return { value: s.value, invested: s.invested, xirr: s.xirr };
    },
    maturity: dateOrNull("end"),
    nextDue: (d, date) => {
      const next = annuityStatus(d, date).next;
      return next ? { date: next, amount: readNumber(d.pension), label: "Pension" } : null;
    },
    close: close("Mark ended", "Ended", "Purchase price returned"),
  },
  {
    type: "apy",
    label: "Atal Pension Yojana / PM-SYM",
    short: "APY",
    noun: "APY account",
    category: "fixed",
    bucket: "retirement",
    individual: true,
    institution: inst("Bank", "Bank the contribution is debited from"),
    nominee: "flag",
    idField: "pran",
    fields: [
      field("pran", "PRAN", "text"),
      select("scheme", "Scheme", same("APY", "PM-SYM"), "APY", {
        hint: "APY: join at 18–40, not for income-tax payers. PM-SYM: ₹3,000 a month from 60.",
      }),
      field("contribution", "Contribution", "money", req),
      select("frequency", "How often", REGULAR_FREQUENCIES.filter((o) => o.value !== "yearly"), "monthly"),
      field("start", "First contribution on", "date", happened(req)),
      field("pension", "Guaranteed pension a month", "money", { required: true, hint: "APY: ₹1,000–5,000" }),
      field("pension_from", "Pension starts on (age 60)", "date", ahead({ ...req, ...after("start", "Must be after the first contribution") })),
    ],
    value: (d, ctx) => {
      const paid = apyStatus(d, ctx.asOf).paid;
      return { value: paid, invested: paid, note: "Contributions to date" };
    },
    maturity: dateOrNull("pension_from"),
    nextDue: (d, date) => {
      const next = apyStatus(d, date).next;
      return next ? { date: next, amount: readNumber(d.contribution), label: "Contribution" } : null;
    },
    close: close("Close account", "Closed"),
  },
  {
    type: "small_saving",
    label: "Post office scheme (NSC, KVP, SCSS…)",
    short: "Post office",
    noun: "post office scheme",
    category: "fixed",
    bucket: "fixed",
    institution: inst("Post office or bank", "India Post"),
    nominee: "flag",
    idField: "account_no",
    fields: [
      field("account_no", "Certificate or account number", "text"),
      select("scheme", "Scheme", same("NSC", "KVP", "SCSS", "POMIS", "Time deposit", "Other"), "NSC"),
      field("principal", "Amount deposited", "money", req),
      field("rate", "Interest rate (% a year)", "percent", { required: true, hint: "Oct–Dec 2026: NSC 7.7 · KVP 7.5 · SCSS 8.2 · POMIS 7.4" }),
      field("start", "Opened on", "date", { ...req, dateKind: openedOrRenewed }),
      field("maturity", "Matures on", "date", ahead({ hint: "KVP: leave blank, it doubles in 115 months", ...AFTER_OPENING })),
      select("compounding", "Compounding", COMPOUNDING_OPTIONS, "yearly"),
      select(
        "payout",
        "Interest",
        [
          { value: "cumulative", label: "Cumulative (reinvested)" },
          { value: "payout", label: "Paid out (SCSS, POMIS)" },
        ],
        "cumulative",
      ),
      select("payout_freq", "How often", REGULAR_FREQUENCIES, undefined, {
        showIf: (d) => d.payout === "payout",
        hint: "SCSS: quarterly · POMIS: monthly",
      }),
    ],
    value: (d, ctx) => depositValueOf(normalizeSmallSaving(d), ctx),
    maturity: (d) => str(normalizeSmallSaving(d).maturity) || null,
    nextDue: none,
  },
  {
    type: "bond",
    label: "Bond / debenture",
    short: "Bond",
    noun: "bond",
    category: "fixed",
    bucket: "fixed",
    institution: inst("Issuer", "RBI, REC, NHAI…"),
    nominee: "flag",
    idField: "isin",
    fields: [
      field("isin", "ISIN", "text", { placeholder: "INE020B08DE5" }),
      select("kind", "Bond type", same("Corporate", "RBI Floating Rate", "54EC", "Tax-free", "Government", "Other"), "Corporate", {
        hint: "RBI Floating Rate: 8.05% (NSC + 0.35%) · 54EC: 5.25%, 5-year lock-in",
      }),
      field("units", "Units", "number", { required: true, default: 1 }),
      field("face_value", "Face value per unit", "money", req),
      field("invested", "Amount invested", "money"),
      field("coupon", "Coupon (% a year)", "percent"),
      select("coupon_freq", "How often interest is paid", [...REGULAR_FREQUENCIES, { value: "cumulative", label: "Cumulative (at maturity)" }], "yearly"),
      field("issue_date", "Bought on", "date", happened()),
      field("maturity", "Matures on", "date", ahead(after("issue_date", "Must be after it was bought"))),
      field("lock_in_until", "Locked in until", "date", ahead({ hint: "Blank: 5 years for 54EC, 7 for RBI Floating Rate", ...after("issue_date", "Must be after it was bought") })),
      field("market_price", "Current price per unit", "money"),
    ],
    value: (d, ctx) => {
      const s = bondStatus(d, ctx.asOf);
      return { value: s.value, invested: s.invested, xirr: s.xirr };
    },
    maturity: dateOrNull("maturity"),
    nextDue: none,
    close: close("Redeem", "Redeemed"),
  },
  {
    type: "savings",
    label: "Bank account / cash",
    short: "Cash",
    noun: "bank account",
    category: "fixed",
    bucket: "cash",
    institution: inst("Bank", "HDFC Bank"),
    nominee: "flag",
    idField: "account_no",
    asOfField: "as_of",
    fields: [
      field("account_no", "Account number (last 4)", "text"),
      field("balance", "Balance", "money", req),
      field("as_of", "Balance on", "date", happened({ default: TODAY })),
      select("account_kind", "Account type", ACCOUNT_KIND_OPTIONS, "resident"),
    ],
    value: (d, ctx) => {
      const v = readNumber(d.balance) * ctx.fx(ctx.currency || "INR");
      return { value: v, invested: v };
    },
    maturity: none,
    nextDue: none,
    close: close("Close account", "Closed", "Balance withdrawn"),
  },
  {
    type: "real_estate",
    label: "Real estate",
    short: "Property",
    noun: "property",
    category: "property",
    bucket: "real_estate",
    institution: false,
    nominee: "hidden",
    asOfField: "valued_on",
    fields: REAL_ESTATE_FIELDS,
    value: (d) => ({ value: readNumber(d.current_value) * ownershipShare(d), invested: readNumber(d.purchase_price) * ownershipShare(d) }),
    maturity: none,
    nextDue: none,
  },
  {
    type: "gold",
    label: "Physical / digital gold",
    short: "Gold",
    noun: "gold",
    category: "property",
    bucket: "gold",
    institution: (d) =>
      d.form === "Digital gold" || d.form === "Gold ETF (manual)" ? inst("Platform", "MMTC-PAMP, SafeGold, broker…") : false,
    nominee: "hidden",
    fields: [
      select("form", "Form", same("Jewellery", "Coins / bars", "Digital gold", "Gold ETF (manual)"), "Jewellery"),
      field("grams", "Weight (grams)", "number", req),
      select("karat", "Purity", PURITY_OPTIONS, "22"),
      field("invested", "Purchase cost", "money"),
    ],
    value: (d, ctx) => {
      const invested = readNumber(d.invested);
      if (!(ctx.goldPerGram && ctx.goldPerGram > 0)) return { value: invested, invested, estimated: true };
      const value = goldValue(readNumber(d.grams), readNumber(d.karat, 22) || 22, ctx.goldPerGram);
      return { value, invested: present(d.invested) ? invested : value };
    },
    maturity: none,
    nextDue: none,
    close: close("Mark sold", "Sold", "Sale amount"),
  },
  {
    type: "sgb",
    label: "Sovereign Gold Bond",
    short: "SGB",
    noun: "SGB",
    category: "property",
    bucket: "gold",
    institution: inst("Bought through", "Bank, post office or broker"),
    nominee: "flag",
    idField: "series",
    closedToNew: true,
    fields: [
      field("series", "Series", "text", { placeholder: "SGB 2021-22 Series VIII" }),
      field("grams", "Units (grams)", "number", req),
      field("issue_price", "Issue price per gram", "money", req),
      field("issue_date", "Issued on", "date", happened(req)),
    ],
    value: (d, ctx) => {
      const grams = readNumber(d.grams);
      const invested = grams * readNumber(d.issue_price);
      if (!(ctx.goldPerGram && ctx.goldPerGram > 0)) return { value: invested, invested, estimated: true };
      return { value: grams * ctx.goldPerGram, invested };
    },
    maturity: (d) => (present(d.issue_date) ? addMonths(str(d.issue_date), 96) : null),
    nextDue: none,
    close: close("Redeem", "Redeemed"),
  },
  {
    type: "other_asset",
    label: "Other asset",
    short: "Other",
    noun: "asset",
    category: "property",
    bucket: "other",
    institution: inst("Where it's held", undefined, true),
    nominee: "hidden",
    fields: [
      field("current_value", "Current value", "money", req),
      field("invested", "Cost", "money"),
      field("valued_on", "Valued on", "date", happened({ default: TODAY })),
    ],
    value: (d) => {
      const value = readNumber(d.current_value);
      return { value, invested: present(d.invested) ? readNumber(d.invested) : value };
    },
    maturity: none,
    nextDue: none,
    close: close("Mark sold", "Sold", "Sale amount"),
  },
  {
    type: "term",
    label: "Term life insurance",
    short: "Term",
    noun: "term policy",
    category: "insurance",
    bucket: "insurance",
    individual: true,
    institution: inst("Insurer", "HDFC Life"),
    nominee: "flag",
    idField: "policy_no",
    fields: [
      field("policy_no", "Policy number", "text"),
      field("sum_assured", "Sum assured", "money", req),
      field("premium", "Premium", "money", req),
      select("frequency", "How often", FREQUENCY_OPTIONS, "yearly"),
      field("next_due", "Next premium due on", "date", ahead()),
      field("start", "Policy started on", "date", happened({ hint: POLICY_START_HINT })),
      field("end_date", "Cover ends on", "date", ahead(after("start", "Cover must end after the policy started"))),
    ],
    value: () => ({ value: 0, invested: 0 }),
    maturity: dateOrNull("end_date"),
    nextDue: (d, date) => premiumDue(d, date, str(d.frequency), "Premium due"),
    lifeCover: (d) => readNumber(d.sum_assured),
    close: close("End policy", "Ended", null),
  },
  {
    type: "health",
    label: "Health insurance",
    short: "Health",
    noun: "health policy",
    category: "insurance",
    bucket: "insurance",
    institution: inst("Insurer", "Star Health"),
    nominee: "optional",
    idField: "policy_no",
    fields: [
      field("policy_no", "Policy number", "text"),
      field("sum_insured", "Sum insured", "money", req),
      field("premium", "Yearly premium", "money", req),
      field("next_due", "Renews on", "date", ahead()),
      field("start", "Policy started on", "date", happened({ hint: POLICY_START_HINT })),
      field("covered", "Members covered", "text", { placeholder: "Self, spouse, 2 kids" }),
      field("tpa_phone", "Cashless / TPA helpline", "text"),
    ],
    value: () => ({ value: 0, invested: 0 }),
    maturity: none,
    nextDue: (d, date) => premiumDue(d, date, "yearly", "Renewal"),
    healthCover: (d) => readNumber(d.sum_insured),
    close: close("End policy", "Ended", null),
  },
  {
    type: "life",
    label: "Endowment / ULIP / money-back",
    short: "Life",
    noun: "life policy",
    category: "insurance",
    bucket: "insurance",
    individual: true,
    institution: inst("Insurer", "LIC"),
    nominee: "flag",
    idField: "policy_no",
    fields: [
      field("policy_no", "Policy number", "text"),
      field("sum_assured", "Sum assured", "money", req),
      field("premium", "Premium", "money", req),
      select("frequency", "How often", FREQUENCY_OPTIONS, "yearly"),
      field("next_due", "Next premium due on", "date", ahead()),
      field("start", "Policy started on", "date", happened({ hint: POLICY_START_HINT })),
      field("premiums_paid", "Total premiums paid", "money"),
      field("current_value", "Surrender or fund value today", "money"),
      field("maturity", "Matures on", "date", ahead(AFTER_OPENING)),
    ],
    value: (d) => {
      const value = readNumber(d.current_value);
      const paid = readNumber(d.premiums_paid);
      return { value, invested: paid !== 0 ? paid : value };
    },
    maturity: dateOrNull("maturity"),
    nextDue: (d, date) => premiumDue(d, date, str(d.frequency), "Premium due"),
    lifeCover: (d) => readNumber(d.sum_assured),
    close: close("Surrendered or matured", "Closed"),
  },
  {
    type: "loan",
    label: "Loan",
    short: "Loan",
    noun: "loan",
    category: "loan",
    bucket: "other",
    institution: inst("Lender", "SBI"),
    nominee: "hidden",
    idField: "account_no",
    liability: true,
    fields: LOAN_FIELDS,
    value: loanValue,
    maturity: loanMaturity,
    nextDue: loanNextDue,
    close: close("Mark repaid", "Repaid", null),
  },
];

export const ASSET_TYPE_BY_KEY: Readonly<Record<string, AssetType>> = Object.fromEntries(ASSET_TYPES.map((t) => [t.type, t]));

/** The kind of a date field on this holding's data; a date not marked otherwise may lie ahead. */
export function dateKindOf(f: AssetField, data: Data): DateKind {
  const k = f.dateKind;
  return (typeof k === "function" ? k(data) : k) ?? "ahead";
}

/** A field's default for a new holding (today's date for date fields that default to today). */
export function fieldDefault(f: AssetField, today: string = todayIso()): string | number | undefined {
  return f.default === TODAY ? today : f.default;
}

/** The fields of a type that exist for these answers (hidden ones are neither checked nor saved). */
export function visibleFields(type: string, data: Data): AssetField[] {
  return (ASSET_TYPE_BY_KEY[type]?.fields ?? []).filter((f) => !f.showIf || f.showIf(data));
}

/** Value of any catalog row (its data as stored or parsed); an unknown type is worth nothing. */
export function assetValue(type: string, data: unknown, ctx: ValueContext): AssetValue {
  const t = ASSET_TYPE_BY_KEY[type];
  return t ? t.value(readJsonObject(data), ctx) : { value: 0, invested: 0 };
}

/** Maturity of any catalog row; none for an unknown type. */
export function catalogMaturity(type: string, data: unknown): string | null {
  return ASSET_TYPE_BY_KEY[type]?.maturity(readJsonObject(data)) ?? null;
}
