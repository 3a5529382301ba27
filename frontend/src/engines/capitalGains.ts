/**
 * Capital gains of every holding of the family, ready for the holding page
 * and the tax planner: each instrument and member's lots valued and taxed,
 * the slab rate each member's slab-rate gains pay, and one member's year.
 */
import { fyOf } from "./dates";
import {
  fifoLots,
  realisedGains,
  slabRateForIncome,
  taxClassOf,
  unrealisedGains,
  yearTax,
  type ClassifiedInstrument,
  type GainRow,
  type LotInput,
  type TaxClass,
  type YearTax,
} from "./gains";
import { amountInMonth, type Income } from "./income";

const TINY = 1e-9;
const FMV_DATE = "2018-01-31";

/** What the gains of a holding read of its instrument row. */
export interface GainsInstrument extends ClassifiedInstrument {
  id: number;
  fmv_2018?: number | null;
}

/** What they read of a transaction row; `amount_minor` is in the instrument's currency. */
export interface GainsTxn {
  id: number;
  date: string;
  type: string;
  units: number | null;
  price?: number | null;
  amount_minor: number;
  folio?: string | null;
  acquired?: string | null;
}

export interface PositionGains<I extends GainsInstrument = GainsInstrument> {
  key: string;
  instrument: I;
  memberId: number;
  cls: TaxClass;
  /** One row per lot held, as if sold on the as-of date. */
  open: GainRow[];
  realised: GainRow[];
  shortUnits: number;
}

/** Rupees per unit of a currency on a date; 0 where no rate is known. */
export type RateLookup = (currency: string, date: string) => number;

const rateOf = (rate: RateLookup, currency: string | null | undefined, date: string) =>
  !currency || currency === "INR" ? 1 : rate(currency, date);

export function positionGains<I extends GainsInstrument>(
  instrument: I,
  memberId: number,
  txns: ReadonlyArray<GainsTxn>,
  position: { units: number; value: number } | null | undefined,
  rate: RateLookup,
  asOf: string,
): PositionGains<I> {
  const cls = taxClassOf(instrument);
  const inputs: LotInput[] = txns.map((t) => ({
    id: t.id,
    date: t.date,
    type: t.type,
    units: Number(t.units) || 0,
    amount: (t.amount_minor / 100) * rateOf(rate, instrument.currency, t.date),
    folio: t.folio ?? null,
    price: t.price ?? null,
    acquired: t.acquired ?? null,
  }));
  const lots = fifoLots(inputs);
  const price = position && position.units > TINY ? position.value / position.units : 0;
  const fmvStored = instrument.fmv_2018;
  const fmv = fmvStored === null || fmvStored === undefined ? null : fmvStored * rateOf(rate, instrument.currency, FMV_DATE);
  return {
    key: `${instrument.id}:${memberId}`,
    instrument,
    memberId,
    cls,
    open: price > 0 ? unrealisedGains(cls, lots.open, price, asOf, fmv) : [],
    realised: realisedGains(cls, lots.sales, fmv),
    shortUnits: lots.shortUnits,
  };
}

export interface MemberSlab {
  rate: number;
  assumed: boolean;
  basis: "set" | "income" | "default";
}

export function memberSlab(member: { tax_slab?: number | null }, income: number): MemberSlab {
  const set = member.tax_slab;
  if (set !== null && set !== undefined && Number.isFinite(Number(set))) return { rate: Number(set), assumed: false, basis: "set" };
  if (income > 0) return { rate: slabRateForIncome(income), assumed: true, basis: "income" };
  return { rate: 0.3, assumed: true, basis: "default" };
}

/** The twelve months "YYYY-MM" of a financial year, April to March. */
export function fyMonths(fy: number): string[] {
  return Array.from({ length: 12 }, (_, i) => {
    const m = ((i + 3) % 12) + 1;
    return `${i < 9 ? fy : fy + 1}-${String(m).padStart(2, "0")}`;
  });
}

/** Each member's income over the financial year of the date, by the income engine. */
export function yearlyIncomeByMember(incomes: ReadonlyArray<Income>, asOf: string): Map<number, number> {
  const months = fyMonths(fyOf(asOf));
  const out = new Map<number, number>();
  for (const income of incomes) {
    if (income.memberId === null || income.memberId === undefined) continue;
    const sum = months.reduce((s, m) => s + amountInMonth(income, m), 0);
    out.set(income.memberId, (out.get(income.memberId) ?? 0) + sum);
  }
  return out;
}

export interface HoldingTxn extends GainsTxn {
  instrument_id: number;
  member_id: number;
}

/** Gains of every instrument and member with transactions, in order of first appearance. */
export function familyGains<I extends GainsInstrument>(
  instruments: ReadonlyArray<I>,
  txns: ReadonlyArray<HoldingTxn>,
  positionOf: (key: string) => { units: number; value: number } | null | undefined,
  rate: RateLookup,
  asOf: string,
): PositionGains<I>[] {
  const byId = new Map(instruments.map((i) => [i.id, i]));
  const groups = new Map<string, HoldingTxn[]>();
  for (const t of txns) {
    const key = `${t.instrument_id}:${t.member_id}`;
    let list = groups.get(key);
    if (!list) groups.set(key, (list = []));
    list.push(t);
  }
  const out: PositionGains<I>[] = [];
  for (const [key, list] of groups) {
    const instrument = byId.get(list[0].instrument_id);
    if (!instrument) continue;
    out.push(positionGains(instrument, list[0].member_id, list, positionOf(key), rate, asOf));
  }
  return out;
}

export interface MemberYearRow extends GainRow {
  key: string;
}

export function memberYearGains(
  positions: ReadonlyArray<PositionGains<GainsInstrument>>,
  memberId: number,
  fy: number,
  slabRate: number,
): { rows: MemberYearRow[]; year: YearTax } {
  const rows: MemberYearRow[] = [];
  for (const p of positions) {
    if (p.memberId !== memberId) continue;
    for (const r of p.realised) if (r.fy === fy) rows.push({ ...r, key: p.key });
  }
  return { rows, year: yearTax(rows, fy, slabRate) };
}

/**
 * What selling a holding's open lots within the year would add to the
 * member's tax for it: set-off and the exemption already used by the year's
 * other sales count, so a gain can cost nothing.
 */
export function taxIfSoldToday(yearRows: ReadonlyArray<GainRow>, open: ReadonlyArray<GainRow>, fy: number, slabRate: number): number {
  const base = yearTax(yearRows, fy, slabRate).total;
  const withSale = yearTax([...yearRows, ...open.map((r) => ({ ...r, fy }))], fy, slabRate).total;
  return Math.max(0, withSale - base);
}
