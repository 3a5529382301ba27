/**
 * Labels and small rules of a market holding's page: the transaction
 * types the editor offers, how a stored type reads, and money in the
 * instrument's own currency.
 */
import { fmtForeign, inr } from "@/engines/money";

export interface TransactionType {
  value: string;
  label: string;
  /** Sign of the units a row of this type carries: +1 in, −1 out, 0 none. */
  sign: 1 | -1 | 0;
}

export const TRANSACTION_TYPES: ReadonlyArray<TransactionType> = [
  { value: "buy", label: "Buy / lump sum", sign: 1 },
  { value: "sip", label: "SIP instalment", sign: 1 },
  { value: "sell", label: "Sell / redeem", sign: -1 },
  { value: "dividend", label: "Dividend received", sign: 0 },
  { value: "bonus", label: "Bonus / split units", sign: 1 },
  { value: "dividend_reinvest", label: "Dividend reinvested", sign: 1 },
  { value: "switch_in", label: "Switch in", sign: 1 },
  { value: "switch_out", label: "Switch out", sign: -1 },
  { value: "opening", label: "Opening balance", sign: 1 },
];

export const transactionType = (value: string) => TRANSACTION_TYPES.find((t) => t.value === value);

const SHORT_TYPE: Readonly<Record<string, string>> = {
  sip: "SIP",
  buy: "Buy",
  sell: "Sell",
  switch_in: "Switch in",
  switch_out: "Switch out",
  dividend: "Dividend",
  bonus: "Bonus",
  split: "Split",
};

/** The type as the transaction list shows it; unknown ones read "demerger_in" → "Demerger in". */
export function shortTypeLabel(type: string): string {
  const known = SHORT_TYPE[type];
  if (known) return known;
  const spaced = type.replace(/_/g, " ");
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export const KIND_LABELS: Readonly<Record<string, string>> = {
  mf: "Mutual fund",
  stock: "Stock",
  etf: "ETF",
  crypto: "Crypto",
};

export const isRupee = (currency: string | null | undefined) => !currency || currency === "INR";

/** Money of a holding: whole rupees for rupee instruments, else the instrument's currency. */
export function moneyFormat(currency: string | null | undefined): (amount: number) => string {
  return isRupee(currency) ? (n) => inr(n) : (n) => fmtForeign(n, currency as string);
}

/** The amount fields' currency mark: "₹" for rupees, else the code. */
export const currencyMark = (currency: string | null | undefined) => (isRupee(currency) ? "₹" : (currency as string));

/** The page address of a holding: instrument and member ids joined by "-". */
export const holdingPath = (instrumentId: number, memberId: number) => `/investments/${instrumentId}-${memberId}`;

/** The model's key ("<instrument>:<member>") from a page address key ("<instrument>-<member>"), or null. */
export function positionKeyOf(pathKey: string | undefined): string | null {
  const m = /^(\d+)-(\d+)$/.exec(pathKey ?? "");
  return m ? `${m[1]}:${m[2]}` : null;
}
