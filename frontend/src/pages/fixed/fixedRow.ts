/**
 * One row of the fixed-income tables per holding, as of a day: what it is
 * worth and what went in, its rate, how much of its term is gone and when
 * it comes back, and what the search box and the groupings read.
 */
import { readNumber, type ValueContext } from "@/engines/catalog";
import { addMonths, daysBetween, fyOf } from "@/engines/dates";
import { annuityStatus, apyStatus, bondStatus, DEFAULT_RATES, depositSummary, maturityValueAfterTds, rdValue } from "@/engines/deposits";
import { npsAllocation } from "@/engines/nps";
import type { ManualRow } from "@/engines/portfolio";
import { daysLeftText, type HoldingsTableRow } from "@/pages/assets/holdingsRows";

export type RowKind = "deposit" | "balance" | "cash" | "annuity" | "apy";

export const ROW_KIND: Readonly<Record<string, RowKind>> = {
  fd: "deposit",
  small_saving: "deposit",
  rd: "deposit",
  bond: "deposit",
  epf: "balance",
  ppf: "balance",
  nps: "balance",
  ssy: "balance",
  savings: "cash",
  annuity: "annuity",
  apy: "apy",
};

export interface FixedRow extends HoldingsTableRow {
  h: ManualRow;
  type: string;
  kind: RowKind;
  invested: number;
  /** Interest, or a balance's gain: counts what was already paid out, which the value no longer holds. */
  gain: number;
  /** The part of the gain already paid out to the family. */
  paidOut: number;
  rate: number | null;
  start: string | null;
  atMaturity: number | null;
  pct: number;
  termLabel: string;
  balanceOn: string | null;
  stale: boolean;
  next: { date: string; amount: number; label: string } | null;
  xirr: number | null;
  /** A foreign-currency holding with no exchange rate: its rupee figures are unknown, not 0. */
  fxMissing: string | null;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
const present = (v: unknown) => v !== undefined && v !== null && v !== "";
const isClosed = (h: ManualRow) => Number(h.asset.is_closed) === 1 || h.asset.is_closed === true;

function progress(start: string, end: string, today: string, closed: boolean) {
  if (!start || !end || !(end > start)) return { pct: closed ? 100 : 0, due: end || null, termLabel: closed ? "Closed" : "" };
  const days = daysBetween(today, end);
  const pct = closed ? 100 : Math.min(100, Math.max(0, (daysBetween(start, today) / daysBetween(start, end)) * 100));
  return { pct, due: end, termLabel: closed ? "Closed" : days > 0 ? `${daysLeftText(days)} left` : "Matured" };
}

export function fixedRow(
  h: ManualRow,
  today: string,
  rates: ValueContext["rates"],
  fx: (currency: string) => number,
): FixedRow {
  const { asset } = h;
  const data = h.data;
  const type = asset.type;
  const closed = isClosed(h);
  const currency = asset.currency || "INR";
  const institution = (asset.institution ?? "").trim();
  let fxMissing: string | null = null;
  let k = 1;
  if (currency !== "INR" && type !== "savings") {
    const r = fx(currency);
    if (Number.isFinite(r) && r > 0) k = r;
    else {
      k = 0;
      fxMissing = currency;
    }
  }
  const row: FixedRow = {
    h,
    id: asset.id,
    name: asset.name,
    memberId: asset.member_id,
    closed,
    type,
    kind: ROW_KIND[type] ?? "deposit",
    due: h.maturity,
    value: h.value,
    invested: h.invested,
    gain: h.value - h.invested,
    paidOut: 0,
    rate: present(data.rate) ? readNumber(data.rate) : null,
    start: null,
    atMaturity: null,
    pct: 0,
    termLabel: "",
    balanceOn: null,
    stale: false,
    next: null,
    xirr: h.xirr,
    fxMissing: asset.type === "savings" && currency !== "INR" && !(Number.isFinite(fx(currency)) && fx(currency) > 0) ? currency : fxMissing,
    search: [institution, str(data[idKey(type)]), str(data.scheme)].filter(Boolean).join(" "),
    groups: {},
  };
  const setProgress = (start: string, end: string) => {
    Object.assign(row, progress(start, end, today, closed));
    row.start = start || null;
  };

  if (type === "fd" || type === "small_saving") {
    const s = depositSummary(data, today);
    const last = s.terms[s.terms.length - 1];
    const closing = data.closed && typeof data.closed === "object" ? (data.closed as Record<string, unknown>) : null;
    row.value = (closed ? (s.redeemed ?? 0) : s.value) * k;
    row.invested = s.invested * k;
    row.gain = s.gain * k;
    row.paidOut = s.interestReceived * k;
    row.atMaturity = (closed ? (s.redeemed ?? 0) : last ? maturityValueAfterTds(data, last) : 0) * k;
    row.xirr = s.xirr;
    setProgress(str(last?.start), closed && closing ? str(closing.date) : str(last?.maturity));
  } else if (type === "rd") {
    const start = str(data.start);
    const end = start && present(data.months) ? addMonths(start, readNumber(data.months)) : "";
    setProgress(start, end);
    if (start) {
      const v = rdValue({ installment: readNumber(data.installment), rate: readNumber(data.rate) / 100, start, months: readNumber(data.months) }, end || today);
      row.atMaturity = v.value * k;
    }
    row.value *= k;
    row.invested *= k;
    row.gain = row.value - row.invested;
  } else if (type === "bond") {
    row.rate = present(data.coupon) ? readNumber(data.coupon) : null;
    const maturity = str(data.maturity);
    setProgress(str(data.issue_date), maturity);
    const units = readNumber(data.units) || 1;
    row.atMaturity = (data.coupon_freq === "cumulative" && maturity ? bondStatus(data, maturity).value : readNumber(data.face_value) * units) * k;
    row.xirr = bondStatus(data, today).xirr;
    row.value *= k;
    row.invested *= k;
    row.gain = row.value - row.invested;
  } else if (row.kind === "balance") {
    const scheme = type as "ppf" | "epf" | "nps" | "ssy";
    if (row.rate === null) row.rate = Math.round((rates[scheme] ?? DEFAULT_RATES[scheme]) * 100 * 100) / 100;
    balance(row, data, today);
    const opened = str(data.opened);
    if (type === "ppf" && opened) {
      const y = fyOf(opened);
      setProgress(opened, `${y + 16}-04-01`);
      if (!closed) row.termLabel = `Year ${Math.min(15, Math.max(1, fyOf(today) - y + 1))} of 15`;
    } else if (type === "ssy" && opened) {
      setProgress(opened, addMonths(opened, 252));
    }
    if (type === "nps" && npsAllocation(data)) row.search += " statement";
  } else if (type === "savings") {
    balance(row, data, today);
    row.gain = 0;
  } else if (type === "annuity") {
    const a = annuityStatus(data, today);
    row.next = a.next ? { date: a.next, amount: readNumber(data.pension), label: "Pension" } : null;
    row.atMaturity = a.received;
    row.xirr = a.xirr;
    setProgress(str(data.start), str(data.end));
  } else if (type === "apy") {
    const a = apyStatus(data, today);
    row.next = a.next ? { date: a.next, amount: readNumber(data.contribution), label: "Contribution" } : null;
    setProgress(str(data.start), str(data.pension_from));
    row.gain = 0;
  }
  const maturityYear = row.due ? `Matures ${row.due.slice(0, 4)}` : "No maturity date";
  row.groups = { institution: institution || "—", year: maturityYear };
  return row;
}

/** The figure a row's Interest or Gain cell shows; null for the kinds whose tables have no such cell. */
export function shownGain(row: FixedRow): number | null {
  return row.kind === "deposit" || row.kind === "balance" ? row.gain : null;
}

/**
 * What the open rows earned: the sum of the figures their Interest and Gain cells show, and the
 * part of it already paid out, which is why it can be more than value less what went in.
 */
export function earnedOf(rows: ReadonlyArray<FixedRow>): { earned: number; paidOut: number } {
  let earned = 0;
  let paidOut = 0;
  for (const r of rows) {
    const gain = r.closed ? null : shownGain(r);
    if (gain === null) continue;
    earned += gain;
    paidOut += r.paidOut;
  }
  return { earned, paidOut };
}

function balance(row: FixedRow, data: Record<string, unknown>, today: string) {
  const on = str(data.as_of);
  row.balanceOn = on || null;
  row.stale = !!on && daysBetween(on, today) > 180;
}

const idKey = (type: string) => (type === "epf" ? "uan" : type === "nps" || type === "apy" ? "pran" : type === "bond" ? "isin" : type === "annuity" ? "policy_no" : "account_no");
