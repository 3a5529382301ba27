/**
 * The portfolio model: the one picture of the family's money that every
 * screen reads. Market holdings (an instrument held by a member) with
 * units, cost, value, day change and XIRR; every other asset or liability
 * valued through the asset catalog; totals, net worth, allocation by asset
 * class and each member's share. Built from one `LedgerSnapshot` read in
 * one go; nothing derived is stored except the dated snapshots.
 *
 * Pure: the snapshot is plain rows; reading and writing live in data/.
 */
import {
  ASSET_CLASSES,
  ASSET_TYPE_BY_KEY,
  normalizeSmallSaving,
  readNumber,
  type AssetClass,
  type AssetType,
  type ValueContext,
} from "./catalog";
import { demergerEntitlement, demergerKey, demergersFor, readTextSet } from "./corporateActions";
import { daysBetween, todayIso } from "./dates";
import { fundBucket } from "./funds";
import { fifoLots, type LotInput, type OpenLot } from "./gains";
import { fxAt, fxNow } from "./historyRebuild";
import { runInSlices, runSteps, type Steps } from "./slices";
import { parseJsonOr, readJsonObject as parseObject } from "./json";
import { withPublishedDayCount } from "./rateCards";
import { tdsLikelyYearSteps } from "./taxRules";
import { xirr, type CashFlow } from "./xirr";
import { portfolioAttention, pricesUpdatedDetail } from "./attention";
import type {
  InstrumentRow,
  TxnRow,
  PriceRow,
  AssetRow,
  LedgerSnapshot,
  Position,
  ManualRow,
  DemergerPrompt,
  PortfolioTotals,
  PortfolioModel,
} from "./portfolioTypes";

export type { Check, Event, NetWorthChange } from "./portfolioTypes";
export type {
  MemberRow,
  InstrumentRow,
  TxnRow,
  PriceRow,
  AssetRow,
  DocumentRow,
  FolioRow,
  NoteRow,
  SnapshotRow,
  LedgerSnapshot,
  Position,
  ManualRow,
  DemergerPrompt,
  PortfolioTotals,
  PortfolioModel,
} from "./portfolioTypes";


// ------------------------------------------------------------- helpers

const TROY_OUNCE_GRAMS = 31.1034768;
const TINY_UNITS = 1e-6;

/** A setting that holds a number; empty, absent or unreadable gives null. */
export function settingNumber(settings: Readonly<Record<string, string>>, key: string): number | null {
  const v = settings[key];
  if (v === undefined || v === null || String(v).trim() === "") return null;
  const n = Number(String(v).replace(/,/g, "").trim());
  return Number.isFinite(n) ? n : null;
}

/** Rupees per gram of 24-carat gold: the override, else the dollar quote with its premium; null without a quote or rate. */
export function goldPricePerGram(settings: Readonly<Record<string, string>>, fx: (currency: string) => number): number | null {
  const override = settingNumber(settings, "gold_override_per_gram");
  if (override !== null && override > 0) return override;
  const usdOz = settingNumber(settings, "gold_usd_oz");
  const usd = fx("USD");
  if (usdOz === null || !(usdOz > 0) || !Number.isFinite(usd) || !(usd > 0)) return null;
  const pct = settingNumber(settings, "gold_premium_pct");
  const premium = pct === null ? 0.06 : pct / 100;
  return (usdOz * usd * (1 + premium)) / TROY_OUNCE_GRAMS;
}

/** Expected yearly rates of the balance schemes from the settings (`rate_ppf` …, percent). */
export function settingRates(settings: Readonly<Record<string, string>>): ValueContext["rates"] {
  const out: ValueContext["rates"] = {};
  for (const key of ["ppf", "epf", "nps", "ssy"] as const) {
    const n = settingNumber(settings, `rate_${key}`);
    if (n !== null) out[key] = n / 100;
  }
  return out;
}

const isClosedAsset = (a: AssetRow) => a.is_closed === true || Number(a.is_closed) === 1;

/** The rows of one member, or of everyone (rows without a member included) for the family. */
export const inView = (memberId: number | null) => (row: { member_id: number | null }) =>
  memberId === null || row.member_id === memberId;

// TDS years depend on every deposit of the family: worked out once per assets list, members list and date.
const tdsCache = new WeakMap<object, { members: object; asOf: string; years: Map<number, number[]> }>();

export function tdsYears(snapshot: Pick<LedgerSnapshot, "assets" | "members">, asOf: string): Map<number, number[]> {
  return runSteps(tdsYearSteps(snapshot, asOf));
}

/** `tdsYears` in steps, one deposit at a time. */
export function* tdsYearSteps(snapshot: Pick<LedgerSnapshot, "assets" | "members">, asOf: string): Steps<Map<number, number[]>> {
  const hit = tdsCache.get(snapshot.assets);
  if (hit && hit.members === snapshot.members && hit.asOf === asOf) return hit.years;
  const dob = new Map(snapshot.members.map((m) => [m.id, m.dob ?? null]));
  let years: Map<number, number[]>;
  try {
    // Only deposits count: the other assets' data is never read here.
    const deposits = snapshot.assets
      .filter((a) => a.type === "fd" || a.type === "rd")
      .map((a) => ({ id: a.id, type: a.type, name: a.name, institution: a.institution, member_id: a.member_id, data: parseObject(a.data) }));
    yield;
    years = yield* tdsLikelyYearSteps(deposits, (id) => (id === null ? null : dob.get(id)), asOf);
  } catch {
    years = new Map();
  }
  tdsCache.set(snapshot.assets, { members: snapshot.members, asOf, years });
  return years;
}

/** An asset's data as the catalog values it: parsed leniently, small savings as deposits, the bank's day count, the currency, TDS years. */
export function normalisedData(asset: AssetRow, tds?: ReadonlyMap<number, number[]>): Record<string, unknown> {
  let data: Record<string, unknown> = { ...parseObject(asset.data) };
  if (asset.type === "small_saving") data = normalizeSmallSaving(data);
  data = withPublishedDayCount(asset.type, asset.institution, data);
  data.currency = asset.currency || "INR";
  const years = tds?.get(asset.id);
  if (years && years.length) data._tds_fys = years;
  return data;
}

/** The catalog's value of an asset on a date, in rupees; an error values it at nothing. */
export function catalogValue(
  type: AssetType,
  data: Record<string, unknown>,
  ctx: ValueContext,
): { value: number; invested: number; xirr: number | null; estimated: boolean } {
  try {
    const v = type.value(data, ctx);
    const value = Number.isFinite(v.value) ? v.value : 0;
    const invested = Number.isFinite(v.invested) ? v.invested : 0;
    return { value, invested, xirr: v.xirr ?? null, estimated: !!v.estimated };
  } catch {
    return { value: 0, invested: 0, xirr: null, estimated: false };
  }
}

// ------------------------------------------------------------- holdings

interface PositionInputs {
  position: Position;
  inputs: LotInput[];
}

/**
 * The latest close's move on the units that were held at the close before it. Units bought on the
 * close's day moved only from what was paid for them, and units bought after it have not moved
 * yet: buying is money put in, never a gain. Free units (a bonus, a split) and a statement's
 * opening balance were held already and move with the rest.
 */
function dayMove(open: ReadonlyArray<OpenLot>, latest: PriceRow, prevClose: number, fx: number): number {
  let move = 0;
  for (const lot of open) {
    const bought = !lot.unknownDate && lot.cost > 0 && lot.date >= latest.date;
    if (!bought) move += lot.units * (latest.close - prevClose) * fx;
    else if (lot.date === latest.date) move += lot.units * latest.close * fx - lot.cost;
  }
  return move;
}

function buildPosition(
  instrument: InstrumentRow,
  memberId: number,
  txns: ReadonlyArray<TxnRow>,
  latest: ReadonlyArray<PriceRow>,
  fxNowOf: (c: string) => number,
  rateAt: (c: string, d: string) => number,
  asOf: string,
): PositionInputs {
  const currency = instrument.currency || "INR";
  const now = fxNowOf(currency);
  const noFx = !Number.isFinite(now);
  const r = noFx ? 0 : now;

  const inputs: LotInput[] = txns.map((t) => ({
    id: t.id,
    date: t.date,
    type: t.type,
    units: Number(t.units) || 0,
    amount: (t.amount_minor / 100) * rateAt(currency, t.date),
    folio: t.folio ?? null,
    price: t.price,
    acquired: t.acquired ?? null,
  }));
  const lots = fifoLots(inputs);
  let units = lots.open.reduce((s, l) => s + l.units, 0);
  if (Math.abs(units) < TINY_UNITS) units = 0;
  const invested = lots.open.reduce((s, l) => s + l.cost, 0);

  let proceeds = 0;
  let realized = 0;
  for (const s of lots.sales) {
    proceeds += s.proceeds;
    const beyondHolding = s.cost === 0 && s.unknownDate && s.buyDate === s.sellDate;
    if (!beyondHolding) realized += s.proceeds - s.cost;
  }
  let dividends = 0;
  for (const t of inputs) {
    if (Math.abs(t.units) > 1e-9 || !(t.amount < 0) || t.type === "demerger_out" || t.type === "demerger_in") continue;
    realized += -t.amount;
    if (t.type === "dividend") dividends += -t.amount;
  }

  // Flows in the investor's sign; a sale beyond what a folio holds brings in only the held share.
  const folioUnits = new Map<string, number>();
  const flows: CashFlow[] = [];
  for (const t of inputs) {
    const folio = t.folio ?? "";
    if (t.type === "dividend_reinvest") {
      folioUnits.set(folio, (folioUnits.get(folio) ?? 0) + t.units);
      continue;
    }
    let amount: number;
    if (t.units < -1e-9) {
      const sold = -t.units;
      const own = folioUnits.get(folio) ?? 0;
      const fromOwn = own > 1e-9;
      const held = fromOwn ? own : [...folioUnits.values()].reduce((s, u) => s + Math.max(0, u), 0);
      const share = held > 1e-9 ? Math.min(1, held / sold) : 0;
      amount = -t.amount * share;
      let left = sold;
      if (fromOwn) {
        const take = Math.min(own, left);
        folioUnits.set(folio, own - take);
      } else {
        for (const [f, u] of folioUnits) {
          if (left <= 1e-9) break;
          if (u <= 1e-9) continue;
          const take = Math.min(u, left);
          folioUnits.set(f, u - take);
          left -= take;
        }
      }
    } else {
      folioUnits.set(folio, (folioUnits.get(folio) ?? 0) + t.units);
      amount = -t.amount;
    }
    if (amount !== 0) flows.push({ date: t.date, amount });
  }

  const p0 = latest[0] ?? null;
  const p1 = latest[1] ?? null;
  const prevClose =
    p0 && p0.prev_close !== null && p0.prev_close !== undefined
      ? p0.prev_close
      : p0 && p1 && daysBetween(p1.date, p0.date) <= 5
        ? p1.close
        : null;
  const noPrice = !p0;
  const value = noPrice ? (units > 0 ? invested : 0) : units * p0.close * r;
  const age = p0 ? daysBetween(p0.date, asOf) : 0;
  const dayChange = p0 && prevClose !== null && age <= 4 ? dayMove(lots.open, p0, prevClose, r) : 0;
  const stale = !!p0 && age > (instrument.kind === "mf" ? 5 : 4);
  const closing = value > 0 ? [...flows, { date: asOf, amount: value }] : flows;

  return {
    inputs,
    position: {
      key: `${instrument.id}:${memberId}`,
      instrument,
      memberId,
      folio: txns.find((t) => t.folio)?.folio ?? null,
      units,
      invested,
      value,
      dayChange,
      price: p0 ? p0.close : null,
      priceDate: p0 ? p0.date : null,
      priceSource: p0 ? p0.source : null,
      stale,
      noPrice,
      noFx,
      shortUnits: lots.shortUnits,
      xirr: xirr(closing),
      flows,
      bucket: fundBucket(instrument),
      closed: units <= 0,
      realized,
      dividends,
      proceeds,
    },
  };
}

// The model and the growth tracks group the same read: once per list of transactions.
const grouped = new WeakMap<object, { length: number; groups: Map<string, unknown[]> }>();

type Groupable = { instrument_id: number; member_id: number; date: string; id: number };

/** How many transactions are grouped between two steps: a large ledger's whole list is too long for one. */
const GROUP_STEP = 2000;

/** Transactions grouped by holding key, each group in date then id order, in steps; the groups are shared, never to be changed. */
export function* groupSteps<T extends Groupable>(txns: ReadonlyArray<T>): Steps<Map<string, T[]>> {
  const hit = grouped.get(txns);
  if (hit && hit.length === txns.length) return hit.groups as Map<string, T[]>;
  const out = new Map<string, T[]>();
  for (let i = 0; i < txns.length; i++) {
    const t = txns[i];
    const key = `${t.instrument_id}:${t.member_id}`;
    let list = out.get(key);
    if (!list) out.set(key, (list = []));
    list.push(t);
    if (i % GROUP_STEP === GROUP_STEP - 1) yield;
  }
  let sorted = 0;
  for (const list of out.values()) {
    list.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.id - b.id));
    sorted += list.length;
    if (sorted >= GROUP_STEP) {
      sorted = 0;
      yield;
    }
  }
  // Kept only once whole: a build that asks meanwhile groups for itself rather than read half a list.
  const again = grouped.get(txns);
  if (again && again.length === txns.length) return again.groups as Map<string, T[]>;
  grouped.set(txns, { length: txns.length, groups: out });
  return out;
}

function latestPrices(prices: ReadonlyArray<PriceRow>): Map<number, PriceRow[]> {
  const out = new Map<number, PriceRow[]>();
  for (const p of prices) {
    let list = out.get(p.instrument_id);
    if (!list) out.set(p.instrument_id, (list = []));
    list.push(p);
  }
  for (const list of out.values()) list.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
  return out;
}

// -------------------------------------------------------------- the model

/** Rates by currency and date, remembered: a large ledger asks for the same month again and again. */
function memoRates(at: (c: string, d: string) => number): (c: string, d: string) => number {
  const memo = new Map<string, number>();
  return (currency, date) => {
    if (currency === "INR") return 1;
    const key = `${currency}|${date}`;
    let r = memo.get(key);
    if (r === undefined) {
      r = at(currency, date);
      if (!Number.isFinite(r)) r = 0;
      memo.set(key, r);
    }
    return r;
  };
}

// A model per ledger read, member and date: every screen, the growth tracks and the day's snapshots ask
// for the same one. A snapshot is plain rows that are never edited once read; should a caller change
// one in place anyway, the model is built again.
const models = new WeakMap<LedgerSnapshot, { parts: unknown[]; byView: Map<string, PortfolioModel> }>();

/** What tells one read of the ledger from another, or from itself changed in place. */
export function snapshotParts(snapshot: Partial<LedgerSnapshot>): unknown[] {
  const parts: unknown[] = [];
  for (const key of Object.keys(snapshot) as Array<keyof LedgerSnapshot>) {
    const v = snapshot[key];
    parts.push(key, v, Array.isArray(v) ? v.length : v && typeof v === "object" ? Object.keys(v).length : null);
  }
  return parts;
}

export const sameParts = (a: ReadonlyArray<unknown>, b: ReadonlyArray<unknown>) => a.length === b.length && a.every((v, i) => v === b[i]);

export function buildPortfolio(snapshot: LedgerSnapshot, memberId: number | null, asOf: string = todayIso()): PortfolioModel {
  const parts = snapshotParts(snapshot);
  let hit = models.get(snapshot);
  if (!hit || !sameParts(hit.parts, parts)) models.set(snapshot, (hit = { parts, byView: new Map() }));
  const key = `${memberId}|${asOf}`;
  let model = hit.byView.get(key);
  if (!model) hit.byView.set(key, (model = modelOf(snapshot, memberId, asOf)));
  return model;
}

/**
 * The model of a member (null: the family) in slices that hand the window back
 * between them; the same model `buildPortfolio` gives, kept with it.
 */
export function buildPortfolioInSlices(snapshot: LedgerSnapshot, memberId: number | null, asOf: string = todayIso()): Promise<PortfolioModel> {
  const key = `${memberId}|${asOf}`;
  const have = models.get(snapshot);
  if (have && sameParts(have.parts, snapshotParts(snapshot)) && have.byView.has(key)) return Promise.resolve(have.byView.get(key)!);
  // Callers that ask while it is being built share the build.
  let pending = building.get(snapshot);
  if (!pending) building.set(snapshot, (pending = new Map()));
  let build = pending.get(key);
  if (!build) {
    build = runInSlices(modelSteps(snapshot, memberId, asOf)).then((model) => {
      pending.delete(key);
      // Kept unless the read changed meanwhile, or a caller built it at once meanwhile.
      let hit = models.get(snapshot);
      if (!hit || !sameParts(hit.parts, snapshotParts(snapshot))) models.set(snapshot, (hit = { parts: snapshotParts(snapshot), byView: new Map() }));
      if (!hit.byView.has(key)) hit.byView.set(key, model);
      return hit.byView.get(key)!;
    }, (e: unknown) => {
      pending.delete(key);
      throw e;
    });
    pending.set(key, build);
  }
  return build;
}

const building = new WeakMap<LedgerSnapshot, Map<string, Promise<PortfolioModel>>>();

/** One asset valued on a date: what the model of the family, or of its member, takes from it. */
interface ValuedAsset {
  data: Record<string, unknown>;
  value: number;
  invested: number;
  estimated: boolean;
  xirr: number | null;
  maturity: string | null;
  rateMissing: boolean;
  life: number;
  health: number;
}

type AssetInputs = Pick<LedgerSnapshot, "assets" | "members" | "settings" | "fx">;

// Each asset's value on a date, kept with the rows it came from: the family's model and each
// member's share them, and they can be worked out while the transactions are still being read.
// As with the model, a list changed in place is told from the one valued by its length or keys.
const assetValueCache = new WeakMap<object, { parts: unknown[]; byAsset: Map<AssetRow, ValuedAsset> }>();

function assetValues(inputs: AssetInputs, asOf: string): (asset: AssetRow, type: AssetType) => ValuedAsset {
  const parts = [asOf, ...snapshotParts({ assets: inputs.assets, members: inputs.members, settings: inputs.settings, fx: inputs.fx })];
  let hit = assetValueCache.get(inputs.assets);
  if (!hit || !sameParts(hit.parts, parts)) assetValueCache.set(inputs.assets, (hit = { parts, byAsset: new Map() }));
  const byAsset = hit.byAsset;
  const fxNowOf = fxNow(inputs.fx);
  const goldPerGram = goldPricePerGram(inputs.settings, fxNowOf);
  const rates = settingRates(inputs.settings);
  const tds = tdsYears(inputs, asOf);
  return (asset, type) => {
    let valued = byAsset.get(asset);
    if (!valued) byAsset.set(asset, (valued = valueAsset(asset, type, { asOf, goldPerGram, rates, fxNowOf, tds })));
    return valued;
  };
}

function valueAsset(
  asset: AssetRow,
  type: AssetType,
  c: { asOf: string; goldPerGram: number | null; rates: ValueContext["rates"]; fxNowOf: (currency: string) => number; tds: ReadonlyMap<number, number[]> },
): ValuedAsset {
  const currency = asset.currency || "INR";
  const data = normalisedData(asset, c.tds);
  let rateMissing = false;
  const ctx: ValueContext = {
    asOf: c.asOf,
    goldPerGram: c.goldPerGram,
    rates: c.rates,
    currency,
    fx: (cur) => {
      const r = c.fxNowOf(cur);
      if (Number.isFinite(r)) return r;
      rateMissing = true;
      return 0;
    },
  };
  const v = catalogValue(type, data, ctx);
  let { value, invested } = v;
  if (currency !== "INR" && asset.type !== "savings") {
    const r = c.fxNowOf(currency);
    if (Number.isFinite(r)) {
      value *= r;
      invested *= r;
    } else {
      value = 0;
      invested = 0;
      rateMissing = true;
    }
  }
  return {
    data,
    value,
    invested,
    estimated: v.estimated,
    xirr: v.xirr,
    maturity: safe(() => type.maturity(data)) || asset.maturity_date || null,
    rateMissing,
    life: type.lifeCover ? readNumber(safe(() => type.lifeCover!(data))) : 0,
    health: type.healthCover ? readNumber(safe(() => type.healthCover!(data))) : 0,
  };
}

/**
 * Every asset's value on `asOf` worked out ahead of the model, in slices: called with the assets,
 * members, settings and rates as soon as they are read, so the model that follows once the
 * transactions are in takes them from memory.
 */
export function warmAssetValues(inputs: AssetInputs, asOf: string = todayIso()): Promise<void> {
  return runInSlices(assetValueSteps(inputs, asOf));
}

function* assetValueSteps(inputs: AssetInputs, asOf: string): Steps<void> {
  yield* tdsYearSteps(inputs, asOf);
  const values = assetValues(inputs, asOf);
  for (const asset of inputs.assets) {
    const type = ASSET_TYPE_BY_KEY[asset.type];
    if (!type) continue;
    yield;
    values(asset, type);
  }
}

const modelOf = (snapshot: LedgerSnapshot, memberId: number | null, asOf: string) => runSteps(modelSteps(snapshot, memberId, asOf));

function* modelSteps(snapshot: LedgerSnapshot, memberId: number | null, asOf: string): Steps<PortfolioModel> {
  const settings = snapshot.settings;
  const fxNowOf = fxNow(snapshot.fx);
  const rateAt = memoRates(fxAt(snapshot.fx, snapshot.fxHistory));
  const goldPerGram = goldPricePerGram(settings, fxNowOf);
  const rates = settingRates(settings);
  const missing = new Set<string>();
  const view = inView(memberId);

  // Market holdings.
  const instruments = new Map(snapshot.instruments.map((i) => [i.id, i]));
  const prices = latestPrices(snapshot.prices);
  const dismissed = readTextSet(settings.demergers_dismissed);
  const positions: Position[] = [];
  const demergers: DemergerPrompt[] = [];
  const txnsInView = memberId === null ? snapshot.txns : snapshot.txns.filter(view);
  yield;
  const groups = yield* groupSteps(txnsInView);
  for (const [, txns] of groups) {
    yield;
    const instrument = instruments.get(txns[0].instrument_id);
    if (!instrument) continue;
    const member = txns[0].member_id;
    const { position, inputs } = buildPosition(instrument, member, txns, prices.get(instrument.id) ?? [], fxNowOf, rateAt, asOf);
    if (position.noFx) missing.add(instrument.currency);
    positions.push(position);
    for (const d of demergersFor(instrument.isin)) {
      if (dismissed.has(demergerKey(d, instrument.id, member))) continue;
      const entitlement = demergerEntitlement(inputs, d);
      if (entitlement && entitlement.units > 0) demergers.push({ position, demerger: d, entitlement });
    }
  }
  positions.sort((a, b) => b.value - a.value);

  // Everything else, through the catalog.
  yield* tdsYearSteps(snapshot, asOf);
  const values = assetValues(snapshot, asOf);
  const manual: ManualRow[] = [];
  const closedManual: ManualRow[] = [];
  let lifeCover = 0;
  let healthCover = 0;
  let lifePolicies = 0;
  for (const asset of snapshot.assets) {
    if (!view(asset)) continue;
    yield;
    const type = ASSET_TYPE_BY_KEY[asset.type];
    if (!type) continue;
    const closed = isClosedAsset(asset);
    const a = values(asset, type);
    if (a.rateMissing && !closed) missing.add(asset.currency || "INR");
    const row: ManualRow = {
      asset,
      data: a.data,
      typeLabel: type.short,
      value: a.value,
      invested: a.invested,
      liability: !!type.liability,
      estimated: a.estimated,
      bucket: type.bucket,
      maturity: a.maturity,
      xirr: a.xirr,
    };
    if (closed) {
      closedManual.push(row);
      continue;
    }
    manual.push(row);
    lifeCover += a.life;
    healthCover += a.health;
    if (a.life > 0) lifePolicies++;
  }

  // Totals.
  const open = positions.filter((p) => !p.closed);
  const marketValue = open.reduce((s, p) => s + p.value, 0);
  const marketInvested = open.reduce((s, p) => s + p.invested, 0);
  const owned = manual.filter((r) => !r.liability);
  const owed = manual.filter((r) => r.liability);
  const assets = marketValue + owned.reduce((s, r) => s + r.value, 0);
  const liabilities = owed.reduce((s, r) => s + r.value, 0);
  const totals: PortfolioTotals = {
    assets,
    liabilities,
    netWorth: assets - liabilities,
    invested: marketInvested + owned.reduce((s, r) => s + r.invested, 0),
    marketValue,
    marketInvested,
    dayChange: open.reduce((s, p) => s + p.dayChange, 0),
    xirr: xirr(familyFlows(positions, marketValue, asOf)),
    lifeCover,
    lifePolicies,
    healthCover,
  };

  // Allocation by class, in class order, then largest first.
  const byBucket = new Map<AssetClass, number>();
  for (const item of [...open, ...owned]) {
    if (item.value > 0) byBucket.set(item.bucket, (byBucket.get(item.bucket) ?? 0) + item.value);
  }
  const allocation = ASSET_CLASSES.filter((c) => byBucket.has(c.key))
    .map((c) => {
      const value = byBucket.get(c.key)!;
      return { key: c.key, label: c.label, value, pct: assets > 0 ? value / assets : 0 };
    })
    .sort((a, b) => b.value - a.value);

  // Each member's share (family view only).
  const byMember: PortfolioModel["byMember"] = [];
  if (memberId === null) {
    const nets = snapshot.members.map((member) => {
      const mine = open.filter((p) => p.memberId === member.id);
      const rows = manual.filter((r) => r.asset.member_id === member.id);
      const net = mine.reduce((s, p) => s + p.value, 0) + rows.reduce((s, r) => s + (r.liability ? -r.value : r.value), 0);
      return { member, net, has: mine.length + rows.length > 0 };
    });
    const positive = nets.reduce((s, m) => s + Math.max(0, m.net), 0);
    for (const m of nets) {
      if (m.has) byMember.push({ member: m.member, net: m.net, pct: positive > 0 ? Math.max(0, m.net) / positive : 0 });
    }
    byMember.sort((a, b) => b.net - a.net);
  }

  // Day change by class; gold rows move with the dollar quote.
  const dayByBucket: Partial<Record<AssetClass, number>> = {};
  for (const p of open) dayByBucket[p.bucket] = (dayByBucket[p.bucket] ?? 0) + p.dayChange;
  const goldNow = settingNumber(settings, "gold_usd_oz");
  const goldPrev = settingNumber(settings, "gold_usd_oz_prev");
  const override = settingNumber(settings, "gold_override_per_gram");
  const goldDate = settings.gold_date;
  if (goldNow && goldNow > 0 && goldPrev && goldPrev > 0 && goldDate && daysBetween(goldDate, asOf) <= 4 && !(override !== null && override > 0)) {
    const move = owned
      .filter((r) => r.bucket === "gold" && !r.estimated && r.value > 0)
      .reduce((s, r) => s + r.value * (1 - goldPrev / goldNow), 0);
    dayByBucket.gold = (dayByBucket.gold ?? 0) + move;
  }

  const deadPrices = open.filter(
    (p) => (p.instrument.kind === "stock" || p.instrument.kind === "etf") && !!p.instrument.symbol && (p.noPrice || daysBetween(p.priceDate!, asOf) > 7),
  );
  const dead = new Set(deadPrices);
  const staleCount = open.filter((p) => (p.stale || p.noPrice) && !dead.has(p)).length;
  const lastPriceDate = open.reduce<string | null>((m, p) => (p.priceDate && (m === null || p.priceDate > m) ? p.priceDate : m), null);

  const model: PortfolioModel = {
    asOf,
    memberId,
    positions,
    manual,
    closedManual,
    totals,
    allocation,
    byMember,
    events: [],
    checks: [],
    completeness: 0,
    change: null,
    goldPerGram,
    pricesUpdatedAt: settings.prices_updated_at || null,
    refreshIssues: refreshIssues(settings.prices_refresh_failed),
    lastPriceDate,
    dayByBucket,
    staleCount,
    missingFx: [...missing].sort(),
    deadPrices,
    demergers,
  };
  yield;
  const attention = portfolioAttention(snapshot, model, { goldPerGram, rates, fx: fxNowOf });
  model.events = attention.events;
  model.checks = attention.checks;
  model.completeness = attention.completeness;
  model.change = attention.change;
  return model;
}

/**
 * A member's assets, liabilities and money put in, from the family's model: the
 * member's own rows summed in the order the member's own model sums them, so the
 * figures agree with it to the last digit without building it.
 */
export function memberTotals(family: PortfolioModel, memberId: number): Pick<PortfolioTotals, "assets" | "liabilities" | "invested"> {
  let marketValue = 0;
  let marketInvested = 0;
  for (const p of family.positions) {
    if (p.closed || p.memberId !== memberId) continue;
    marketValue += p.value;
    marketInvested += p.invested;
  }
  let ownedValue = 0;
  let ownedInvested = 0;
  let liabilities = 0;
  for (const r of family.manual) {
    if (r.asset.member_id !== memberId) continue;
    if (r.liability) liabilities += r.value;
    else {
      ownedValue += r.value;
      ownedInvested += r.invested;
    }
  }
  return { assets: marketValue + ownedValue, liabilities, invested: marketInvested + ownedInvested };
}

/** Every holding's flows and the market value today, summed per date, without gathering them in one list first. */
function familyFlows(positions: ReadonlyArray<Position>, marketValue: number, asOf: string): CashFlow[] {
  const sums = new Map<string, number>();
  for (const p of positions) for (const f of p.flows) sums.set(f.date, (sums.get(f.date) ?? 0) + f.amount);
  if (marketValue > 0) sums.set(asOf, (sums.get(asOf) ?? 0) + marketValue);
  return [...sums].map(([date, amount]) => ({ date, amount }));
}

function safe<T>(fn: () => T): T | null {
  try {
    return fn();
  } catch {
    return null;
  }
}

/** The last refresh's failures; null when the setting is missing or unreadable. */
export function refreshIssues(text: string | null | undefined): { holdings: number; sources: number } | null {
  const v = parseJsonOr<{ holdings?: unknown; sources?: unknown } | null>(text, null, (x) => !!x && typeof x === "object" && !Array.isArray(x));
  return v ? { holdings: Number(v.holdings) || 0, sources: Number(v.sources) || 0 } : null;
}

/**
 * The ledger and its model with these settings as they stand now (a key with no value: cleared).
 * They are the price refresh's record of itself, written after the ledger was read, and only the
 * status they show changes with them. The same objects when nothing differs.
 */
export function withPriceStatus<L extends { raw: LedgerSnapshot; p: PortfolioModel }>(
  loaded: L,
  keys: readonly string[],
  now: Readonly<Record<string, string>>,
): L {
  const { raw, p } = loaded;
  if (keys.every((k) => raw.settings[k] === now[k])) return loaded;
  const settings = { ...raw.settings };
  for (const k of keys) {
    if (now[k] === undefined) delete settings[k];
    else settings[k] = now[k];
  }
  const updated = settings.prices_updated_at || null;
  const model: PortfolioModel = {
    ...p,
    pricesUpdatedAt: updated,
    refreshIssues: refreshIssues(settings.prices_refresh_failed),
    checks: p.checks.map((c) => (c.id === "prices" && c.done ? { ...c, detail: pricesUpdatedDetail(updated) } : c)),
  };
  return { ...loaded, raw: { ...raw, settings }, p: model };
}
