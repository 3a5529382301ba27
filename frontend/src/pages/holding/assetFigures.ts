/**
 * The headline figures of a holding's page, worked out apart from the page:
 * what it is worth (or closed at), what went in, what it gained and how
 * fast, or for a policy its cover, premium and dates.
 */
import { ASSET_TYPE_BY_KEY, readNumber, type ValueContext } from "@/engines/catalog";
import { daysBetween, EM_DASH, fmtDate } from "@/engines/dates";
import { DEFAULT_RATES, depositSummary, type DepositSummary } from "@/engines/deposits";
import { fmtForeign, inr, pct } from "@/engines/money";
import type { ManualRow } from "@/engines/portfolio";
import { count } from "@/engines/plural";

type Data = Record<string, unknown>;

export interface Figure {
  label: string;
  value: string;
  sub?: string;
}

const INSURANCE = new Set(["term", "health", "life"]);
const BALANCE = new Set(["epf", "ppf", "nps", "ssy"]);
export const isDepositType = (type: string) => type === "fd" || type === "small_saving";
const str = (v: unknown) => (typeof v === "string" ? v : "");
const present = (v: unknown) => v !== undefined && v !== null && v !== "";

export function closedInfo(data: Data): { date: string; amount: number } | null {
  const c = data.closed;
  return c && typeof c === "object" ? { date: str((c as Data).date), amount: readNumber((c as Data).amount) } : null;
}

/** A deposit's summary in rupees: amounts of a foreign-currency deposit times today's rate; null rate when none is known. */
export interface DepositView {
  s: DepositSummary;
  /** Rupees per unit of the deposit's currency today; null when none is known. */
  rate: number | null;
}

export function depositView(holding: ManualRow, today: string, fx: (currency: string, date: string) => number): DepositView | null {
  if (!isDepositType(holding.asset.type)) return null;
  const s = depositSummary(holding.data, today);
  const currency = holding.asset.currency || "INR";
  const r = currency === "INR" ? 1 : fx(currency, today);
  const rate = Number.isFinite(r) && r > 0 ? r : null;
  const k = rate ?? 0;
  return { s: { ...s, invested: s.invested * k, gain: s.gain * k, redeemed: s.redeemed === null ? null : s.redeemed * k, value: s.value * k }, rate };
}

const INVESTED_LABEL: Readonly<Record<string, string>> = {
  epf: "Contributed",
  ppf: "Contributed",
  ssy: "Contributed",
  nps: "Contributed",
  rd: "Paid in",
  apy: "Paid in",
  annuity: "Purchase price",
  gold: "Cost",
  sgb: "Cost",
  other_asset: "Cost",
  savings: "Balance",
};

/** The rate a balance account grows at, and whether the holding sets it itself. */
export function rateInUse(type: string, data: Data, rates: ValueContext["rates"]): { rate: number; own: boolean } {
  if (present(data.rate)) return { rate: readNumber(data.rate) / 100, own: true };
  const key = type as "ppf" | "epf" | "nps" | "ssy";
  return { rate: rates[key] ?? DEFAULT_RATES[key] ?? 0, own: false };
}

/** The currency of a foreign-currency holding whose rate today is unknown, so its rupee value is missing; else null. */
export function missingRate(holding: ManualRow, today: string, fx: (currency: string, date: string) => number): string | null {
  const currency = holding.asset.currency || "INR";
  if (currency === "INR") return null;
  const r = fx(currency, today);
  return Number.isFinite(r) && r > 0 ? null : currency;
}

export function headlineFigures(holding: ManualRow, today: string, dv: DepositView | null, rates: ValueContext["rates"], noRate: string | null = null): Figure[] {
  const { asset, data } = holding;
  const type = asset.type;
  const t = ASSET_TYPE_BY_KEY[type];
  if (INSURANCE.has(type)) return insuranceFigures(type, data, today, t?.nextDue(data, today) ?? null);
  const closed = Number(asset.is_closed) === 1 || asset.is_closed === true;
  const c = closedInfo(data);
  const value = closed ? (dv ? (dv.s.redeemed ?? 0) : holding.value) : dv ? dv.s.value : holding.value;
  const invested = dv ? dv.s.invested : holding.invested;
  const gain = dv ? dv.s.gain : value - invested;
  const balanceDate = t?.asOfField ? str(data[t.asOfField]) : "";
  const maturity = holding.maturity;
  let sub: string | undefined;
  if (closed) sub = c?.date ? `on ${fmtDate(c.date)}` : "closed";
  else if (balanceDate && holding.estimated) sub = `estimated from the ${fmtDate(balanceDate)} balance`;
  else if (maturity && maturity > today) sub = `matures ${fmtDate(maturity)}`;
  else if (balanceDate) sub = `as of ${fmtDate(balanceDate)}`;
  // Without a rate the rupee figures are unknown, not 0; a bank balance is its own currency's amount either way.
  const rupees = (n: number) => (noRate ? EM_DASH : inr(n));
  const currency = asset.currency || "INR";
  const foreignBalance = type === "savings" && currency !== "INR";
  if (noRate && !closed) sub = `No ${noRate} exchange rate yet`;
  const out: Figure[] = [
    { label: closed ? "Closed at" : "Value today", value: rupees(value), sub },
    { label: INVESTED_LABEL[type] ?? "Invested", value: foreignBalance ? fmtForeign(readNumber(data.balance), currency) : rupees(invested) },
    { label: "Gain", value: rupees(gain), sub: invested > 0 && !noRate ? `${pct(gain / invested)} on what went in` : undefined },
  ];
  const xirr = holding.xirr ?? dv?.s.xirr ?? null;
  if (xirr !== null && Number.isFinite(xirr)) {
    const tds = dv ? dv.s.terms.some((term) => term.tds > 0) : false;
    out.push({ label: "XIRR", value: pct(xirr), sub: tds ? "a year, after TDS" : "a year, on actual dates" });
  } else if (BALANCE.has(type)) {
    const r = rateInUse(type, data, rates);
    out.push({ label: "Expected return", value: pct(r.rate, 2), sub: r.own ? "a year, as you set it" : "a year, the current rate" });
  } else {
    const rate = present(data.rate) ? `${readNumber(data.rate).toFixed(2)}%` : EM_DASH;
    out.push({ label: "Rate", value: rate, sub: rate === EM_DASH ? undefined : "a year" });
  }
  return out;
}

function insuranceFigures(type: string, data: Data, today: string, next: { date: string; label: string } | null): Figure[] {
  const frequency = str(data.frequency) || "yearly";
  const premiumSub = type === "health" ? "a year" : frequency === "single" ? "one-off" : frequency;
  const out: Figure[] = [
    {
      label: type === "health" ? "Sum insured" : "Sum assured",
      value: inr(readNumber(type === "health" ? data.sum_insured : data.sum_assured), true),
      sub: "cover, not counted in net worth",
    },
    { label: "Premium", value: inr(readNumber(data.premium)), sub: premiumSub },
    next ? { label: next.label, value: fmtDate(next.date) } : { label: "Next due", value: EM_DASH },
  ];
  if (type === "life") out.push({ label: "Surrender value", value: inr(readNumber(data.current_value)), sub: `${inr(readNumber(data.premiums_paid))} premiums paid` });
  else if (type === "health") out.push({ label: "Policy since", value: str(data.start) ? fmtDate(str(data.start)) : EM_DASH });
  else out.push({ label: "Cover ends", value: str(data.end_date) ? fmtDate(str(data.end_date)) : EM_DASH });
  void today;
  return out;
}

/** The stale-balance notice of an open holding whose balance is more than 180 days old, or null. */
export function staleBalanceText(holding: ManualRow, today: string): string | null {
  const t = ASSET_TYPE_BY_KEY[holding.asset.type];
  const closed = Number(holding.asset.is_closed) === 1 || holding.asset.is_closed === true;
  const on = t?.asOfField ? str(holding.data[t.asOfField]) : "";
  if (closed || !on) return null;
  const days = daysBetween(on, today);
  if (days <= 180) return null;
  const balanceKey = holding.asset.type === "other_asset" || holding.asset.type === "real_estate" ? "current_value" : "balance";
  return `Last balance ${inr(readNumber(holding.data[balanceKey]))} on ${fmtDate(on)}, ${count(Math.round(days / 30.44), "month")} ago. Values since then are estimated.`;
}
