/**
 * Loan kinds and charge kinds: what the forms offer and how a stored kind text
 * (typed by hand in older ledgers) is read back.
 */

export type LoanKindKey =
  | "home"
  | "lap"
  | "car"
  | "two_wheeler"
  | "personal"
  | "education"
  | "gold"
  | "consumer"
  | "other";

export interface LoanKind {
  key: LoanKindKey;
  label: string;
  blurb: string;
  placeholder: string;
  presets: Readonly<Record<string, string | number>>;
  secured: "property" | "vehicle" | "gold" | "none";
  tax: "home" | "education" | "none";
  kpis: "standard" | "short" | "education" | "gold" | "consumer";
  rateChoice: boolean;
  closeEarly: boolean;
}

export const loanKinds: ReadonlyArray<LoanKind> = [
  {
    key: "home",
    label: "Home loan",
    blurb: "To buy or build a home; interest and principal count for tax",
    placeholder: "SBI home loan",
    presets: { months: 240, rate_type: "floating", benchmark: "repo" },
    secured: "property",
    tax: "home",
    kpis: "standard",
    rateChoice: true,
    closeEarly: false,
  },
  {
    key: "lap",
    label: "Loan against property",
    blurb: "Money raised by pledging a property you own",
    placeholder: "HDFC loan against property",
    presets: { months: 180, rate_type: "floating", benchmark: "repo" },
    secured: "property",
    tax: "none",
    kpis: "standard",
    rateChoice: true,
    closeEarly: false,
  },
  {
    key: "car",
    label: "Car loan",
    blurb: "Secured on the car: its value against what you owe",
    placeholder: "HDFC car loan",
    presets: { months: 60, rate_type: "fixed", depreciation: 15 },
    secured: "vehicle",
    tax: "none",
    kpis: "short",
    rateChoice: false,
    closeEarly: true,
  },
  {
    key: "two_wheeler",
    label: "Two-wheeler loan",
    blurb: "A bike or scooter, usually over two to three years",
    placeholder: "Bajaj two-wheeler loan",
    presets: { months: 36, rate_type: "fixed", depreciation: 15 },
    secured: "vehicle",
    tax: "none",
    kpis: "short",
    rateChoice: false,
    closeEarly: true,
  },
  {
    key: "personal",
    label: "Personal loan",
    blurb: "Unsecured, fixed rate: what it costs and what closing it takes",
    placeholder: "ICICI personal loan",
    presets: { months: 36, rate_type: "fixed" },
    secured: "none",
    tax: "none",
    kpis: "short",
    rateChoice: false,
    closeEarly: true,
  },
  {
    key: "education",
    label: "Education loan",
    blurb: "Paid out each term; EMIs start after the course; 80E for interest",
    placeholder: "SBI Scholar loan · Aarav",
    presets: { months: 84, rate_type: "floating", benchmark: "repo", pre_emi: "added" },
    secured: "none",
    tax: "education",
    kpis: "education",
    rateChoice: true,
    closeEarly: false,
  },
  {
    key: "gold",
    label: "Gold loan",
    blurb: "Gold pledged; usually repaid in one go or with monthly interest",
    placeholder: "Muthoot gold loan",
    presets: { months: 12, rate_type: "fixed", repayment: "bullet", karat: "22" },
    secured: "gold",
    tax: "none",
    kpis: "gold",
    rateChoice: false,
    closeEarly: false,
  },
  {
    key: "consumer",
    label: "Consumer EMI",
    blurb: "A phone, appliance or card purchase on EMI: the real cost of \"no-cost\"",
    placeholder: "iPhone on HDFC card EMI",
    presets: { months: 6, rate_type: "fixed", gst_on_interest: "yes" },
    secured: "none",
    tax: "none",
    kpis: "consumer",
    rateChoice: false,
    closeEarly: false,
  },
  {
    key: "other",
    label: "Other",
    blurb: "Any other loan repaid in EMIs",
    placeholder: "Loan from the co-operative bank",
    presets: { months: 60, rate_type: "fixed" },
    secured: "none",
    tax: "none",
    kpis: "standard",
    rateChoice: true,
    closeEarly: true,
  },
];

const byKey = new Map(loanKinds.map((k) => [k.key, k]));

function kindOf(key: LoanKindKey): LoanKind {
  return byKey.get(key)!;
}

/** The kind key a stored kind text stands for. */
function resolveKey(stored: unknown): LoanKindKey {
  const text = typeof stored === "string" ? stored.trim() : "";
  if (!text) return "home";
  const lower = text.toLowerCase();
  const exact = loanKinds.find((k) => k.label.toLowerCase() === lower);
  if (exact) return exact.key;
  if (lower.includes("against property") || /\blap\b/.test(lower)) return "lap";
  if (/home|housing|construction|plot/.test(lower)) return "home";
  if (/two.?wheeler|bike|scooter/.test(lower)) return "two_wheeler";
  if (/car(?!d)|vehicle|auto/.test(lower)) return "car";
  if (/education|student/.test(lower)) return "education";
  if (lower.includes("gold")) return "gold";
  if (/consumer|card|emi/.test(lower)) return "consumer";
  if (lower.includes("personal")) return "personal";
  return "other";
}

export function loanKind(data: unknown): LoanKind {
  const kind = data && typeof data === "object" ? (data as Record<string, unknown>).kind : undefined;
  return kindOf(resolveKey(kind));
}

export function isLoanKind(data: unknown, ...keys: LoanKindKey[]): boolean {
  return keys.includes(loanKind(data).key);
}

export interface LoanChargeKind {
  value: string;
  label: string;
  hint: string;
}

export const loanChargeKinds: ReadonlyArray<LoanChargeKind> = [
  { value: "processing_fee", label: "Processing / login fee", hint: "Usually 0.25–2% of the loan, plus GST" },
  { value: "legal_technical", label: "Legal & technical / valuation", hint: "Title check and property valuation" },
  {
    value: "mortgage_registration",
    label: "Mortgage registration (MODT), stamp duty",
    hint: "State charge on depositing the title deeds, plus CERSAI",
  },
  {
    value: "insurance",
    label: "Loan insurance",
    hint: "Home-loan protection, credit-life or property cover; often added to the loan",
  },
  { value: "conversion_fee", label: "Conversion / switch fee", hint: "Paid to move to a lower rate with the same lender" },
  {
    value: "prepayment_charge",
    label: "Prepayment / foreclosure charge",
    hint: "None on floating-rate loans to individuals; fixed-rate loans can carry one",
  },
  { value: "penal", label: "Late payment / bounce charge", hint: "Penal charges on a missed or returned EMI" },
  { value: "other", label: "Other charge", hint: "Documentation, statements, pre-EMI interest…" },
];

export function loanChargeLabel(kind: string): string {
  return loanChargeKinds.find((k) => k.value === kind)?.label ?? "Charge";
}

/** GST on loan interest and on foreclosure charges. */
export const gstRate = 0.18;
