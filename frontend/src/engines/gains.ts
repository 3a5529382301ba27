/**
 * Capital gains: a holding's transactions become tax lots matched first in,
 * first out per folio; each realised or unrealised gain gets its tax head,
 * rate, grandfathering or indexation; a financial year is totalled with the
 * set-off of losses, the long-term equity exemption and cess.
 */
import { addDays, addMonths, fyOf } from "./dates";

export type TaxClass = "equity" | "debt" | "other" | "listed_other" | "foreign" | "crypto";
export const TAX_CLASS_LABELS: Readonly<Record<TaxClass, string>> = {
  equity: "Equity",
  debt: "Debt",
  other: "Other fund (gold, international, multi-asset)",
  listed_other: "Gold, silver or international ETF (listed)",
  foreign: "Foreign shares",
  crypto: "Crypto (virtual digital asset)",
};

export type GainHead = "stcg_equity" | "ltcg_equity" | "ltcg_other" | "slab" | "vda" | "exempt";
export const GAIN_HEADS: ReadonlyArray<GainHead> = ["stcg_equity", "ltcg_equity", "ltcg_other", "slab", "vda", "exempt"];
export const GAIN_HEAD_LABELS: Readonly<Record<GainHead, string>> = {
  stcg_equity: "Short-term on equity (old 111A)",
  ltcg_equity: "Long-term on equity (old 112A)",
  ltcg_other: "Long-term, other (old 112)",
  slab: "Taxed at your slab",
  vda: "Crypto (old 115BBH)",
  exempt: "Exempt (sold before Apr 2018)",
};

export const NEW_RULES_FROM = "2024-07-23";

export const COST_INFLATION_INDEX: Readonly<Record<number, number>> = {
  2001: 100, 2002: 105, 2003: 109, 2004: 113, 2005: 117, 2006: 122, 2007: 129, 2008: 137, 2009: 148,
  2010: 167, 2011: 184, 2012: 200, 2013: 220, 2014: 240, 2015: 254, 2016: 264, 2017: 272, 2018: 280,
  2019: 289, 2020: 301, 2021: 317, 2022: 331, 2023: 348, 2024: 363, 2025: 376,
};

export function costInflationIndex(date: string): number {
  return COST_INFLATION_INDEX[Math.min(2025, Math.max(2001, fyOf(date)))];
}

export const DEBT_SECURITY_PATTERN =
  /\b(liquid|overnight|money market|gilt|g-sec|gsec|sdl|bond|debt|income|credit|duration|banking and psu|banking & psu|psu|corporate|treasury|floater|target maturity|crisil ibx|ultra short|low duration)\b/i;
export const OTHER_ASSET_PATTERN =
  /(?<![\w&])(gold|silver|international|global|overseas|nasdaq|s&p 500|us equity|us tech|world|emerging|china|japan|europe|hang seng|fang\+?|nyse|msci|fof|fund of funds?|multi-asset|multi asset)(?![\w&])/i;

const CLASS_KEYS = Object.keys(TAX_CLASS_LABELS) as TaxClass[];

export interface ClassifiedInstrument {
  category?: string | null;
  kind: string;
  currency?: string | null;
  name: string;
  mf_category?: string | null;
}

export function taxClassOf(i: ClassifiedInstrument): TaxClass {
  const category = i.category ?? "";
  if (category.startsWith("tax:") && CLASS_KEYS.includes(category.slice(4) as TaxClass)) return category.slice(4) as TaxClass;
  if (i.kind === "crypto") return "crypto";
  if (i.currency && i.currency !== "INR") return "foreign";
  if (i.kind === "stock") return "equity";
  if (i.kind === "etf") {
    if (/gold|silver/i.test(i.name) || OTHER_ASSET_PATTERN.test(i.name)) return "listed_other";
    return DEBT_SECURITY_PATTERN.test(i.name) ? "debt" : "equity";
  }
  const amfi = i.mf_category ?? "";
  if (/ELSS|Equity Scheme/i.test(amfi) || /Arbitrage|Aggressive Hybrid|Balanced Advantage|Dynamic Asset|Equity Savings/i.test(amfi)) return "equity";
  if (/Conservative Hybrid|Debt Scheme/i.test(amfi)) return "debt";
  if (/Multi Asset|FoF|Fund of Funds|Gold|Silver|Overseas/i.test(amfi)) return "other";
  if (DEBT_SECURITY_PATTERN.test(i.name)) return "debt";
  if (OTHER_ASSET_PATTERN.test(i.name)) return "other";
  return "equity";
}

export interface LotInput {
  id: number;
  date: string;
  type: string;
  units: number;
  amount: number;
  folio: string | null;
  price?: number | null;
  acquired?: string | null;
}
export interface OpenLot {
  date: string;
  units: number;
  cost: number;
  folio: string;
  unknownDate: boolean;
}
export interface SaleSlice {
  buyDate: string;
  sellDate: string;
  units: number;
  cost: number;
  proceeds: number;
  folio: string;
  unknownDate: boolean;
}

const TINY = 1e-9;

export function fifoLots(inputs: ReadonlyArray<LotInput>): { open: OpenLot[]; sales: SaleSlice[]; shortUnits: number } {
  const order = (a: LotInput, b: LotInput) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.id - b.id);
  // The ledger hands transactions over in order already: only others are copied and sorted.
  let inOrder = true;
  for (let i = 1; i < inputs.length && inOrder; i++) inOrder = order(inputs[i - 1], inputs[i]) <= 0;
  const sorted = inOrder ? inputs : [...inputs].sort(order);
  const queues = new Map<string, OpenLot[]>();
  const queue = (folio: string) => {
    let q = queues.get(folio);
    if (!q) queues.set(folio, (q = []));
    return q;
  };
  const sales: SaleSlice[] = [];
  let shortUnits = 0;
  for (const t of sorted) {
    const folio = t.folio ?? "";
    if (t.type === "demerger_out") {
      const f = Math.min(1, Math.max(0, Number(t.price) || 0));
      for (const q of queues.values()) for (const lot of q) lot.cost *= 1 - f;
      continue;
    }
    if (t.units > TINY) {
      queue(folio).push({ date: t.acquired || t.date, units: t.units, cost: Math.max(0, t.amount), folio, unknownDate: t.type === "opening" });
      continue;
    }
    if (t.units >= -TINY) continue;
    const q = -t.units;
    const proceeds = Math.max(0, -t.amount);
    const own = queue(folio);
    const sources = own.some((l) => l.units > TINY) ? [own] : [...queues.values()];
    let left = q;
    for (const source of sources) {
      while (left > TINY && source.length) {
        const lot = source[0];
        const taken = Math.min(lot.units, left);
        sales.push({
          buyDate: lot.date,
          sellDate: t.date,
          units: taken,
          cost: (lot.cost * taken) / lot.units,
          proceeds: (proceeds * taken) / q,
          folio: lot.folio,
          unknownDate: lot.unknownDate,
        });
        lot.cost -= (lot.cost * taken) / lot.units;
        lot.units -= taken;
        left -= taken;
        if (lot.units <= TINY) source.shift();
      }
      if (left <= TINY) break;
    }
    if (left > 1e-6) {
      shortUnits += left;
      sales.push({ buyDate: t.date, sellDate: t.date, units: left, cost: 0, proceeds: (proceeds * left) / q, folio, unknownDate: true });
    }
  }
  const open = [...queues.values()]
    .flat()
    .filter((l) => l.units > TINY)
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  return { open, sales, shortUnits };
}

export interface GainRule {
  term: "short" | "long";
  head: GainHead;
  rate: number | "slab";
  indexed: boolean;
  longAfter: number | null;
}

const heldMoreThan = (buy: string, sell: string, months: number) => sell > addMonths(buy, months);

export function gainRule(cls: TaxClass, buy: string, sell: string): GainRule {
  const s = sell >= NEW_RULES_FROM;
  if (cls === "crypto") return { term: "short", head: "vda", rate: 0.3, indexed: false, longAfter: null };
  if (cls === "equity") {
    if (heldMoreThan(buy, sell, 12)) {
      if (sell < "2018-04-01") return { term: "long", head: "exempt", rate: 0, indexed: false, longAfter: 12 };
      return { term: "long", head: "ltcg_equity", rate: s ? 0.125 : 0.1, indexed: false, longAfter: 12 };
    }
    return { term: "short", head: "stcg_equity", rate: s ? 0.2 : 0.15, indexed: false, longAfter: 12 };
  }
  if ((cls === "debt" && buy >= "2023-04-01") || ((cls === "other" || cls === "listed_other") && buy >= "2023-04-01" && sell < "2025-04-01")) {
    return { term: "short", head: "slab", rate: "slab", indexed: false, longAfter: null };
  }
  const n = cls === "foreign" ? 24 : cls === "listed_other" && s ? 12 : s ? 24 : 36;
  if (heldMoreThan(buy, sell, n)) {
    return s
      ? { term: "long", head: "ltcg_other", rate: 0.125, indexed: false, longAfter: n }
      : { term: "long", head: "ltcg_other", rate: 0.2, indexed: true, longAfter: n };
  }
  return { term: "short", head: "slab", rate: "slab", indexed: false, longAfter: n };
}

export function longTermOn(cls: TaxClass, buy: string, asOf: string): string | null {
  if (gainRule(cls, buy, asOf).term === "long") return null;
  const months = gainRule(cls, buy, "2099-01-01").longAfter;
  return months === null ? null : addDays(addMonths(buy, months), 1);
}

export interface GainRow {
  buyDate: string;
  sellDate: string;
  units: number;
  cost: number;
  adjCost: number;
  proceeds: number;
  gain: number;
  term: "short" | "long";
  head: GainHead;
  rate: number | "slab";
  fy: number;
  grandfathered: boolean;
  indexed: boolean;
  fmvMissing: boolean;
  unknownDate: boolean;
  folio: string;
  longOn?: string | null;
}

export function gainOfLot(cls: TaxClass, slice: SaleSlice, fmv: number | null): GainRow {
  const rule = gainRule(cls, slice.buyDate, slice.sellDate);
  let adjCost = slice.cost;
  let grandfathered = false;
  let fmvMissing = false;
  if (cls === "equity" && rule.term === "long" && slice.buyDate < "2018-02-01") {
    if (fmv && fmv > 0) {
      adjCost = Math.max(slice.cost, Math.min(fmv * slice.units, slice.proceeds));
      grandfathered = adjCost - slice.cost > 0.005;
    } else {
      fmvMissing = true;
    }
  }
  if (rule.indexed) adjCost = (slice.cost * costInflationIndex(slice.sellDate)) / costInflationIndex(slice.buyDate);
  return {
    buyDate: slice.buyDate,
    sellDate: slice.sellDate,
    units: slice.units,
    cost: slice.cost,
    adjCost,
    proceeds: slice.proceeds,
    gain: slice.proceeds - adjCost,
    term: rule.term,
    head: rule.head,
    rate: rule.rate,
    fy: fyOf(slice.sellDate),
    grandfathered,
    indexed: rule.indexed,
    fmvMissing,
    unknownDate: slice.unknownDate,
    folio: slice.folio,
  };
}

export function realisedGains(cls: TaxClass, sales: ReadonlyArray<SaleSlice>, fmv: number | null): GainRow[] {
  return sales.map((s) => gainOfLot(cls, s, fmv));
}

export function unrealisedGains(cls: TaxClass, open: ReadonlyArray<OpenLot>, price: number, asOf: string, fmv: number | null): GainRow[] {
  return open.map((lot) => ({
    ...gainOfLot(cls, { buyDate: lot.date, sellDate: asOf, units: lot.units, cost: lot.cost, proceeds: lot.units * price, folio: lot.folio, unknownDate: lot.unknownDate }, fmv),
    longOn: longTermOn(cls, lot.date, asOf),
  }));
}

export function ltcgExemption(fy: number): number {
  return fy >= 2024 ? 125_000 : fy >= 2018 ? 100_000 : 0;
}

export function slabRateForIncome(income: number): number {
  if (income <= 400_000) return 0;
  if (income <= 800_000) return 0.05;
  if (income <= 1_200_000) return 0.1;
  if (income <= 1_600_000) return 0.15;
  if (income <= 2_000_000) return 0.2;
  if (income <= 2_400_000) return 0.25;
  return 0.3;
}

export interface YearTax {
  heads: Record<GainHead, { gain: number; taxable: number; tax: number }>;
  exemption: { limit: number; used: number; left: number };
  tax: number;
  cess: number;
  total: number;
  slabRate: number;
}

interface HeadFacts {
  gain: number;
  positive: number;
  tax: number;
  byRate: Map<number, number>;
}

const SHORT_POOL: ReadonlyArray<GainHead> = ["stcg_equity", "slab", "ltcg_other", "ltcg_equity"];

function headTax(facts: HeadFacts, taxable: number, average: number): number {
  if (taxable <= 0) return 0;
  if (facts.positive <= 0) return taxable * average;
  const rates = [...facts.byRate.keys()].sort((a, b) => a - b);
  let left = taxable;
  let tax = 0;
  for (const r of rates) {
    const take = Math.min(left, facts.byRate.get(r)!);
    tax += take * r;
    left -= take;
  }
  return tax + left * rates[rates.length - 1];
}

/** Orders of the heads a loss is set off against: highest average rate first; equal rates in every order. */
function setOffOrders(heads: ReadonlyArray<GainHead>, average: (h: GainHead) => number): GainHead[][] {
  const sorted = [...heads].sort((a, b) => average(b) - average(a));
  const groups: GainHead[][] = [];
  for (const h of sorted) {
    const g = groups[groups.length - 1];
    if (g && Math.abs(average(g[0]) - average(h)) < 1e-12) g.push(h);
    else groups.push([h]);
  }
  const permutations = (items: GainHead[]): GainHead[][] =>
    items.length <= 1 ? [items] : items.flatMap((x, i) => permutations([...items.slice(0, i), ...items.slice(i + 1)]).map((p) => [x, ...p]));
  return groups.reduce<GainHead[][]>((orders, g) => orders.flatMap((o) => permutations(g).map((p) => [...o, ...p])), [[]]);
}

export function yearTax(rows: ReadonlyArray<GainRow>, fy: number, slabRate: number): YearTax {
  const facts = Object.fromEntries(GAIN_HEADS.map((h) => [h, { gain: 0, positive: 0, tax: 0, byRate: new Map<number, number>() }])) as Record<GainHead, HeadFacts>;
  for (const r of rows) {
    if (r.fy !== fy) continue;
    const f = facts[r.head];
    f.gain += r.gain;
    if (r.gain > 0) {
      const rate = r.rate === "slab" ? slabRate : r.rate;
      f.positive += r.gain;
      f.tax += r.gain * rate;
      f.byRate.set(rate, (f.byRate.get(rate) ?? 0) + r.gain);
    }
  }
  const average = (h: GainHead) => (facts[h].positive > 0 ? facts[h].tax / facts[h].positive : h === "slab" ? slabRate : 0);

  const settle = (shortOrder: (loser: GainHead) => GainHead[]) => {
    const net = Object.fromEntries(GAIN_HEADS.map((h) => [h, facts[h].gain])) as Record<GainHead, number>;
    net.vda = facts.vda.positive; // crypto losses are neither set off nor carried
    net.exempt = 0;
    const setOff = (loser: GainHead, against: ReadonlyArray<GainHead>) => {
      if (net[loser] >= 0) return;
      let loss = -net[loser];
      net[loser] = 0;
      for (const h of against) {
        if (loss <= 0) break;
        const take = Math.min(loss, Math.max(0, net[h]));
        net[h] -= take;
        loss -= take;
      }
    };
    for (const loser of ["stcg_equity", "slab"] as const) setOff(loser, shortOrder(loser));
    setOff("ltcg_equity", ["ltcg_other"]);
    setOff("ltcg_other", ["ltcg_equity"]);
    const limit = ltcgExemption(fy);
    const used = Math.min(limit, Math.max(0, net.ltcg_equity));
    net.ltcg_equity -= used;
    const heads = Object.fromEntries(
      GAIN_HEADS.map((h) => {
        const taxable = Math.max(0, net[h]);
        return [h, { gain: facts[h].gain, taxable, tax: headTax(facts[h], taxable, average(h)) }];
      }),
    ) as YearTax["heads"];
    const tax = GAIN_HEADS.reduce((s, h) => s + heads[h].tax, 0);
    return { heads, exemption: { limit, used, left: limit - used }, tax };
  };

  // Between heads of equal rate the order is the taxpayer's choice: take the one that costs least.
  const ordersFor = (loser: GainHead) => setOffOrders(SHORT_POOL.filter((h) => h !== loser), average);
  let best: ReturnType<typeof settle> | null = null;
  for (const stcgOrder of ordersFor("stcg_equity")) {
    for (const slabOrder of ordersFor("slab")) {
      const result = settle((loser) => (loser === "stcg_equity" ? stcgOrder : slabOrder));
      if (!best || result.tax < best.tax - 1e-9) best = result;
    }
  }
  const { heads, exemption, tax } = best!;
  return { heads, exemption, tax, cess: tax * 0.04, total: tax * 1.04, slabRate };
}
