/**
 * Numbers and money as the family reads them: rupees grouped in lakhs and
 * crores (12,34,56,789), compact "L" (lakh, 1,00,000) and "Cr" (crore,
 * 1,00,00,000) forms, percentages and foreign amounts.
 *
 * Engines compute in floating-point rupees and never round; these
 * functions are the edge where amounts become text. Nothing here is
 * parsed back from display text except what the user types
 * (`parseAmount`).
 *
 * Fixed characters: "₹" (U+20B9), "—" (U+2014) for an empty or unusable
 * value, "−" (U+2212) for negatives (except `pct`, which keeps "-").
 */

export const RUPEE = "₹";
export const MINUS = "−";
const DASH = "—";

const numberFormats = new Map<number, Intl.NumberFormat>();

/** en-IN grouping with exactly `digits` decimals, one formatter per digit count. */
function groupIN(value: number, digits: number): string {
  let f = numberFormats.get(digits);
  if (!f) {
    f = new Intl.NumberFormat("en-IN", { minimumFractionDigits: digits, maximumFractionDigits: digits });
    numberFormats.set(digits, f);
  }
  return f.format(value);
}

/**
 * A formatter made on its first use, not as the page starts: making one loads locale data, and
 * the lock screen, drawn first, shows no numbers.
 */
function formatter(locale: string, options: Intl.NumberFormatOptions): (value: number) => string {
  let made: Intl.NumberFormat | undefined;
  return (value) => (made ??= new Intl.NumberFormat(locale, options)).format(value);
}

const formatUnits = formatter("en-IN", { maximumFractionDigits: 3 });
const formatForeign = formatter("en-US", { maximumFractionDigits: 2 });

/**
 * A number with en-IN grouping and `digits` decimals. A negative that
 * would show as zero loses its sign; other negatives carry "−".
 */
export function fmtNum(value: number | null | undefined, digits = 0): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return DASH;
  const d = Math.max(0, Math.trunc(digits));
  const magnitude = Math.abs(value);
  const sign = value < 0 && magnitude >= 0.5 / 10 ** d ? MINUS : "";
  return sign + groupIN(d === 0 ? Math.round(magnitude) : magnitude, d);
}

/** Fund units and grams: en-IN grouping, at most 3 decimals. */
export function fmtUnits(value: number | null | undefined): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return DASH;
  return formatUnits(value);
}

/**
 * `whole` ÷ 10^`shift`, rounded half up to `digits` decimals, as text. Works on whole rupees, so a
 * half is exact in binary and a sum that landed a hair under it (12,44,999.9999) still goes up.
 */
function scaledHalfUp(whole: number, shift: number, digits: number): string {
  const scaled = Math.round(whole / 10 ** (shift - digits));
  if (digits === 0) return String(scaled);
  const unit = 10 ** digits;
  return `${Math.floor(scaled / unit)}.${String(scaled % unit).padStart(digits, "0")}`;
}

/**
 * Compact rupees: whole rupees below a lakh (₹99,999), then lakhs
 * (₹1.23 L, ₹12.3 L), then crores (₹1.50 Cr, ₹1234 Cr), halves rounded up
 * (₹12,45,000 reads ₹12.5 L). The rounding starts from the whole rupees the
 * full form shows, so both forms tell the same figure, and it carries across
 * the boundaries: ₹99,99,999 reads ₹1.00 Cr, never ₹100.0 L.
 */
export function inrShort(value: number | null | undefined, symbol = RUPEE): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return DASH;
  const whole = Math.round(Math.abs(value));
  const lakhDigits = Math.round(whole / 1e3) >= 1e3 ? 1 : 2;
  let body: string;
  if (whole >= 1e7 || Math.round(whole / 10 ** (5 - lakhDigits)) >= 100 * 10 ** lakhDigits) {
    body = `${scaledHalfUp(whole, 7, Math.round(whole / 1e5) >= 1e4 ? 0 : 2)} Cr`;
  } else if (whole >= 1e5) {
    body = `${scaledHalfUp(whole, 5, lakhDigits)} L`;
  } else {
    body = groupIN(whole, 0);
  }
  return (value < 0 && whole > 0 ? MINUS : "") + symbol + body;
}

/** Whole rupees with en-IN grouping (₹12,34,567); never paise. `compact` gives `inrShort`. */
export function inr(value: number | null | undefined, compact = false): string {
  if (compact) return inrShort(value);
  if (typeof value !== "number" || !Number.isFinite(value)) return DASH;
  const n = Math.round(Math.abs(value));
  return (value < 0 && n > 0 ? MINUS + RUPEE : RUPEE) + groupIN(n, 0);
}

/** A signed change: "+₹500", "−₹2.00 L"; exactly ₹0 stays unsigned. */
export function inrChange(value: number | null | undefined, full = false): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return DASH;
  const t = full ? inr(Math.abs(value)) : inrShort(Math.abs(value));
  if (t === `${RUPEE}0`) return t;
  return (value < 0 ? MINUS : "+") + t;
}

/** "12.3% a year" from a fraction; the sign is the caller's to show. */
export function pctYear(fraction: number | null | undefined): string {
  if (typeof fraction !== "number" || !Number.isFinite(fraction)) return DASH;
  return `${(Math.abs(fraction) * 100).toFixed(1)}% a year`;
}

/** "12.5%" from a fraction; a negative keeps plain "-" ("-5.0%"). */
export function pct(fraction: number | null | undefined, decimals = 1): string {
  if (typeof fraction !== "number" || !Number.isFinite(fraction)) return DASH;
  return `${(fraction * 100).toFixed(decimals)}%`;
}

export const CURRENCY_SYMBOLS: Readonly<Record<string, string>> = {
  INR: "₹",
  USD: "$",
  EUR: "€",
  GBP: "£",
  SGD: "S$",
  AED: "AED ",
  JPY: "¥",
};

/** A foreign amount: "$1,234.5", "−€20", "CHF 10" for a currency without a symbol. */
export function fmtForeign(amount: number | null | undefined, currency: string): string {
  if (typeof amount !== "number" || !Number.isFinite(amount)) return DASH;
  const symbol = CURRENCY_SYMBOLS[currency] ?? `${currency} `;
  const magnitude = formatForeign(Math.abs(amount));
  return (amount < 0 && magnitude !== "0" ? MINUS : "") + symbol + magnitude;
}

const UNIT_FACTORS: Readonly<Record<string, number>> = {
  cr: 1e7,
  crore: 1e7,
  l: 1e5,
  lac: 1e5,
  lakh: 1e5,
  k: 1e3,
};

const AMOUNT = /^(-?)(\d+\.?\d*|\.\d+)(crores?|cr|lakhs?|lacs?|l|k)?$/;

/**
 * An amount typed or read from a statement: "₹1,25,000", "1.5 cr", "12L",
 * "Rs. 500", "2.5k", "−1,200". Returns null for anything else.
 */
export function parseAmount(input: number | string | null | undefined): number | null {
  if (input === null || input === undefined) return null;
  if (typeof input === "number") return Number.isFinite(input) ? input : null;
  const text = String(input)
    .trim()
    .toLowerCase()
    .replace(/[\u2212\u2013]/g, "-")
    .replace(/[₹,%\s]/g, "")
    .replace(/rs\.?/g, "")
    .replace(/inr/g, "");
  if (!text) return null;
  const m = AMOUNT.exec(text);
  if (!m) return null;
  const unit = m[3] ? m[3].replace(/s$/, "") : "";
  const value = Number(m[2]) * (unit ? UNIT_FACTORS[unit] : 1);
  return m[1] ? -value : value;
}

/**
 * Rupees to the paise stored in `transactions.amount_minor`: the product
 * rounded with halves towards positive infinity (−2.5 → −2, 2.5 → 3).
 */
export function toMinor(rupees: number): number {
  return Math.round(rupees * 100);
}

/** Paise back to rupees. */
export function fromMinor(minor: number): number {
  return minor / 100;
}
