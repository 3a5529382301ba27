/**
 * The one price refresh: fund values from the scheme master, quotes,
 * gold, exchange rates, dividends and the market strip, each source
 * failing alone. Also the price of an instrument on a given day.
 */
import { dbBatch, dbExecute, dbQuery, dbQueryOne, errorText, getSetting, getSettings, openLedger, SETTING_WRITE_SQL, setSetting, type LedgerRef, type Statement } from "@/bridge";
import { ASSET_TYPES } from "@/engines/catalog";
import { daysBetween, todayIso } from "@/engines/dates";
import { keptFromLedger } from "@/engines/ledgerCaches";
import {
  MARKET_INDICATORS,
  PREV_CLOSE_MAX_GAP_DAYS,
  quoteUnit,
  readIndicatorCache,
  readQuoteScale,
  stripBaseDates,
  type IndicatorCache,
  type StripBases,
  type StripQuote,
} from "@/engines/priceRefresh";
import { applySymbolChanges, syncDividends, type SwitchMade } from "./corporateActions";
import { mapLimit, singleFlight } from "./concurrency";
import { findSchemeCodeByName, syncAmfiSchemes } from "./funds";
import { market, type InstrumentRow, type NavPoint } from "./market";

export interface RefreshResult {
  updated: number;
  failed: string[];
  errors: string[];
  switched?: SwitchMade[];
  dividends: number;
  /** When prices were last updated after this run (an instant), or null when never. */
  lastUpdated?: string | null;
  /** Some source delivered in this run. */
  someUpdated?: boolean;
  /** What the family holds that the sources price: a failure of a source is news only for these. */
  holds?: FamilyHolds;
}

export interface FamilyHolds {
  funds: boolean;
  /** Shares, ETFs and other instruments with a market symbol. */
  quoted: boolean;
  gold: boolean;
  /** Anything kept in a currency other than rupees. */
  foreign: boolean;
}

const GOLD_TYPES = ASSET_TYPES.filter((t) => t.bucket === "gold").map((t) => t.type);

/** What the family holds that a refresh prices, from the instruments already read. */
async function familyHolds(instruments: InstrumentRow[]): Promise<FamilyHolds> {
  const marks = GOLD_TYPES.map(() => "?").join(", ");
  const assets = await dbQueryOne<{ gold: number; abroad: number }>(
    `SELECT coalesce(sum(type IN (${marks})), 0) AS gold, coalesce(sum(coalesce(currency, 'INR') != 'INR'), 0) AS abroad FROM assets WHERE NOT is_closed`,
    GOLD_TYPES,
  );
  return {
    funds: instruments.some((i) => i.kind === "mf"),
    quoted: instruments.some((i) => i.kind !== "mf" && !!i.symbol),
    gold: (assets?.gold ?? 0) > 0,
    foreign: (assets?.abroad ?? 0) > 0 || instruments.some((i) => !!i.currency && i.currency !== "INR"),
  };
}

const GOLD = "GC=F";
const HISTORY_FETCHES_AT_ONCE = 4;

const SUFFIXED = "(symbol LIKE '%-RR.NS' OR symbol LIKE '%-IV.NS')";

// Prices written under a code that the quote service answers through its
// base symbol anyway; the rows go and the code loses its suffix, unless
// another instrument already has the plain code.
const REPAIR_SUFFIXED_CODES: Statement[] = [
  { sql: `DELETE FROM prices WHERE source = 'Yahoo' AND instrument_id IN (SELECT id FROM instruments WHERE ${SUFFIXED})` },
  {
    sql:
      `UPDATE instruments SET symbol = substr(symbol, 1, length(symbol) - 6) || '.NS' WHERE ${SUFFIXED}` +
      " AND NOT EXISTS (SELECT 1 FROM instruments x WHERE x.symbol = substr(instruments.symbol, 1, length(instruments.symbol) - 6) || '.NS')",
  },
];

const SCHEME_OF_ISIN =
  "(SELECT code FROM mf_schemes s WHERE s.isin_growth = instruments.isin OR s.isin_reinv = instruments.isin LIMIT 1)";

// Only funds whose ISIN is in the scheme list are touched: rewriting a
// missing code as null would still count as a change of the ledger and
// set off a cloud backup after every refresh.
const CODES_BY_ISIN =
  `UPDATE instruments SET amfi_code = ${SCHEME_OF_ISIN}\n` +
  "WHERE kind = 'mf' AND amfi_code IS NULL AND isin IS NOT NULL\n" +
  `AND ${SCHEME_OF_ISIN} IS NOT NULL\n` +
  `AND NOT EXISTS (SELECT 1 FROM instruments x WHERE x.amfi_code = ${SCHEME_OF_ISIN})`;

const LATEST_FUND_VALUES =
  "INSERT INTO prices(instrument_id, date, close, prev_close, source, fetched_at)\n" +
  "SELECT i.id, s.nav_date, s.nav,\n" +
  `(SELECT close FROM prices p WHERE p.instrument_id = i.id AND p.date < s.nav_date AND p.date >= date(s.nav_date, '-' || ${PREV_CLOSE_MAX_GAP_DAYS} || ' days') ORDER BY date DESC LIMIT 1),\n` +
  "'AMFI', datetime('now')\n" +
  "FROM instruments i JOIN mf_schemes s ON s.code = i.amfi_code\n" +
  "WHERE i.kind = 'mf' AND s.nav IS NOT NULL AND s.nav_date IS NOT NULL\n" +
  "ON CONFLICT(instrument_id, date) DO UPDATE SET close = excluded.close, fetched_at = excluded.fetched_at, source = 'AMFI'";

const FUNDS_WITHOUT_PREV_CLOSE =
  "SELECT p.instrument_id AS id, i.amfi_code AS code, p.date FROM prices p JOIN instruments i ON i.id = p.instrument_id\n" +
  "WHERE i.kind = 'mf' AND i.amfi_code IS NOT NULL AND p.source = 'AMFI'\n" +
  "AND p.date = (SELECT max(date) FROM prices r WHERE r.instrument_id = p.instrument_id)\n" +
  "AND p.date >= date('now', '-10 days')\n" +
  "AND (p.prev_close IS NULL OR NOT EXISTS (\n" +
  `SELECT 1 FROM prices q WHERE q.instrument_id = p.instrument_id AND q.date < p.date AND julianday(p.date) - julianday(q.date) <= ${PREV_CLOSE_MAX_GAP_DAYS}))`;

const QUOTE_PRICE_UPSERT =
  "INSERT INTO prices(instrument_id, date, close, prev_close, source, fetched_at) VALUES (?,?,?,?,?,datetime('now'))\n" +
  "ON CONFLICT(instrument_id, date) DO UPDATE SET close = excluded.close, prev_close = excluded.prev_close, fetched_at = excluded.fetched_at, source = excluded.source";

const SWITCHED_PRICE_UPSERT =
  "INSERT INTO prices(instrument_id, date, close, prev_close, source, fetched_at) VALUES (?,?,?,?, 'Yahoo', datetime('now'))\n" +
  "ON CONFLICT(instrument_id, date) DO UPDATE SET close = excluded.close, prev_close = excluded.prev_close, fetched_at = excluded.fetched_at, source = excluded.source";

const REPLACE_SETTING = "INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)";

/** Previous closes of the funds whose latest value has none within a few days, from their published history. */
async function backfillPrevCloses(on: LedgerRef): Promise<void> {
  const rows = await dbQuery<{ id: number; code: string; date: string }>(FUNDS_WITHOUT_PREV_CLOSE);
  const histories = await mapLimit(rows, HISTORY_FETCHES_AT_ONCE, (r) => market.mfHistory(r.code).catch(() => [] as NavPoint[]));
  const statements: Statement[] = [];
  rows.forEach((r, k) => {
    const before = histories[k].filter((p) => p.date < r.date && p.nav > 0);
    const point = before[before.length - 1];
    if (!point || daysBetween(point.date, r.date) > PREV_CLOSE_MAX_GAP_DAYS) return;
    statements.push(
      { sql: "INSERT OR IGNORE INTO prices(instrument_id, date, close, source, fetched_at) VALUES (?,?,?, 'AMFI', datetime('now'))", params: [r.id, point.date, point.nav] },
      { sql: "UPDATE prices SET prev_close = ? WHERE instrument_id = ? AND date = ?", params: [point.nav, r.id, r.date] },
    );
  });
  if (statements.length) await dbBatch(statements, on);
}

async function refreshFunds(on: LedgerRef, forceAmfi: boolean): Promise<{ updated: number; failed: string[] }> {
  await syncAmfiSchemes(forceAmfi, undefined, on);
  await dbExecute(CODES_BY_ISIN, [], on);
  const unlinked = await dbQuery<{ id: number; name: string }>("SELECT id, name FROM instruments WHERE kind = 'mf' AND amfi_code IS NULL");
  for (const f of unlinked) {
    const code = await findSchemeCodeByName(f.name);
    if (code) await dbExecute("UPDATE instruments SET amfi_code = ? WHERE id = ? AND NOT EXISTS (SELECT 1 FROM instruments x WHERE x.amfi_code = ?)", [code, f.id, code], on);
  }
  const { changes } = await dbExecute(LATEST_FUND_VALUES, [], on);
  await backfillPrevCloses(on);
  const left = await dbQuery<{ name: string }>("SELECT name FROM instruments WHERE kind='mf' AND amfi_code IS NULL");
  return { updated: changes, failed: left.map((r) => r.name) };
}

interface QuotePass {
  anyPrice: boolean;
  updated: number;
  unpriced: InstrumentRow[];
  warnings: string[];
  /** Why no quote came back at all (the service's own words), or null when some did. */
  error: string | null;
}

/** Statements that turn one instrument's stored data from minor units into the quote's currency, once. */
function rescaleStatements(id: number, scale: number, price: number): Statement[] {
  const threshold = 10 * price * scale;
  return [
    {
      sql:
        "UPDATE transactions SET\n" +
        "amount_minor = CASE WHEN abs(abs(amount_minor) / 100.0 - abs(units) * price) <= 0.01 * abs(units) * price + 1\n" +
        "THEN CAST(round(amount_minor * ?) AS INTEGER) ELSE amount_minor END,\n" +
        "price = price * ?\n" +
        "WHERE instrument_id = ? AND price IS NOT NULL AND price > ?",
      params: [scale, scale, id, threshold],
    },
    { sql: "UPDATE prices SET close = close * ?, prev_close = prev_close * ? WHERE instrument_id = ? AND close > ?", params: [scale, scale, id, threshold] },
    { sql: "UPDATE history SET value = value * ? WHERE key = ? AND value > ?", params: [scale, `i:${id}`, threshold] },
    { sql: REPLACE_SETTING, params: [`quote_scale_${id}`, String(scale)] },
  ];
}

async function refreshQuotes(on: LedgerRef, quoted: InstrumentRow[], today: string): Promise<QuotePass> {
  const symbols = [...new Set(quoted.map((i) => String(i.symbol)))];
  const quotes = await market.quotes([...symbols, GOLD]);
  const anyPrice = quotes.some((q) => q.price !== null && q.price !== undefined);
  // The service answers a refused connection per symbol, not as a failed call: with no
  // price at all the refresh failed and says why, instead of reporting an update.
  const error = anyPrice ? null : (quotes.find((q) => q.error)?.error ?? "No prices came back");
  const pass: QuotePass = { anyPrice, updated: 0, unpriced: [], warnings: [], error };
  const settings = new Map(
    (await dbQuery<{ key: string; value: string | null }>(
      "SELECT key, value FROM settings WHERE key LIKE 'quote_scale_%' OR key LIKE 'currency_warned_%'",
    )).map((r) => [r.key, r.value]),
  );
  // The gold price is written only when it moved: an unchanged write would still have every
  // figure built again from a ledger read again.
  const gold = await getSettings(["gold_usd_oz", "gold_date", "gold_usd_oz_prev"]);
  const txnCounts = new Map(
    (await dbQuery<{ id: number; n: number }>("SELECT instrument_id AS id, count(*) AS n FROM transactions GROUP BY instrument_id")).map((r) => [r.id, r.n]),
  );
  const statements: Statement[] = [];
  for (const q of quotes) {
    const price = typeof q.price === "number" ? q.price : null;
    const date = q.date || today;
    if (q.symbol === GOLD && price !== null) {
      const values: Array<[string, string | null]> = [
        ["gold_usd_oz", String(price)],
        ["gold_date", date],
        ["gold_usd_oz_prev", typeof q.prev_close === "number" ? String(q.prev_close) : null],
      ];
      for (const [key, value] of values) {
        if ((gold[key] ?? null) !== value) statements.push({ sql: SETTING_WRITE_SQL, params: [key, value] });
      }
      continue;
    }
    const inst = quoted.find((i) => i.symbol === q.symbol);
    if (!inst) continue;
    if (price === null) {
      pass.unpriced.push(inst);
      continue;
    }
    const unit = quoteUnit(q.currency);
    const scaleKey = `quote_scale_${inst.id}`;
    if (unit.scale !== 1 && settings.get(scaleKey) !== String(unit.scale)) {
      statements.push(...rescaleStatements(inst.id, unit.scale, price));
      settings.set(scaleKey, String(unit.scale));
    } else if (unit.scale === 1 && settings.has(scaleKey)) {
      statements.push({ sql: "DELETE FROM settings WHERE key = ?", params: [scaleKey] });
      settings.delete(scaleKey);
    }
    pass.updated += 1;
    const prev = typeof q.prev_close === "number" ? q.prev_close * unit.scale : null;
    statements.push({ sql: QUOTE_PRICE_UPSERT, params: [inst.id, date, price * unit.scale, prev, "Yahoo"] });
    if (unit.currency && unit.currency !== inst.currency) {
      const warnedKey = `currency_warned_${inst.id}`;
      if (!txnCounts.get(inst.id)) {
        statements.push({ sql: "UPDATE instruments SET currency = ? WHERE id = ?", params: [unit.currency, inst.id] });
      } else if (settings.get(warnedKey) !== unit.currency) {
        pass.warnings.push(`${inst.name} trades in ${unit.currency}, but its transactions were entered in ${inst.currency}. Check them.`);
        statements.push({ sql: REPLACE_SETTING, params: [warnedKey, unit.currency] });
        settings.set(warnedKey, unit.currency);
      }
    }
  }
  if (statements.length) await dbBatch(statements, on);
  return pass;
}

/** Quotes the new codes of switched instruments; answers the ids that got a price. */
async function priceSwitched(on: LedgerRef, switched: SwitchMade[], today: string): Promise<Set<number>> {
  const quotes = await market.quotes(switched.map((s) => s.to));
  const statements: Statement[] = [];
  const priced = new Set<number>();
  for (const s of switched) {
    const q = quotes.find((x) => x.symbol === s.to);
    if (!q || typeof q.price !== "number") continue;
    priced.add(s.id);
    statements.push({ sql: SWITCHED_PRICE_UPSERT, params: [s.id, q.date || today, q.price, typeof q.prev_close === "number" ? q.prev_close : null] });
  }
  if (statements.length) await dbBatch(statements, on);
  return priced;
}

async function refreshFx(on: LedgerRef, today: string): Promise<boolean> {
  const rows = await dbQuery<{ c: string }>(
    "SELECT DISTINCT currency AS c FROM instruments WHERE currency != 'INR' UNION SELECT DISTINCT currency FROM assets WHERE currency != 'INR'",
  );
  const currencies = [...new Set(["USD", ...rows.map((r) => r.c).filter(Boolean)])];
  const rates = await market.fx(currencies);
  if (!rates.length) return false;
  // A day's rate already stored as it stands is not written again (the same day's refreshes).
  const writes = rates.map((r) => ({
    sql: "INSERT OR REPLACE INTO fx_rates(currency, date, rate_to_inr, source) VALUES (?,?,?,?)",
    params: [r.currency, r.date || today, r.rate, "ECB/Yahoo"],
  }));
  const marks = (list: unknown[]) => list.map(() => "?").join(", ");
  const stored = new Set(
    (await dbQuery<{ currency: string; date: string; rate: number; source: string | null }>(
      `SELECT currency, date, rate_to_inr AS rate, source FROM fx_rates WHERE currency IN (${marks(writes)}) AND date IN (${marks(writes)})`,
      [...writes.map((w) => w.params[0]), ...writes.map((w) => w.params[1])],
    )).map((r) => JSON.stringify([r.currency, r.date, r.rate, r.source])),
  );
  const statements = writes.filter((w) => !stored.has(JSON.stringify(w.params)));
  if (statements.length) await dbBatch(statements, on);
  return true;
}

async function runRefresh(on: LedgerRef, forceAmfi: boolean): Promise<RefreshResult> {
  const today = todayIso();
  const result: RefreshResult = { updated: 0, failed: [], errors: [], dividends: 0 };
  let ok = 0;
  let bad = 0;
  await dbBatch(REPAIR_SUFFIXED_CODES, on);
  const instruments = await dbQuery<InstrumentRow>("SELECT * FROM instruments");
  const holds = await familyHolds(instruments);
  result.holds = holds;
  // A source counts as failed only for a family that holds what it prices: quotes price
  // shares and gold, exchange rates foreign holdings and gold. The message is kept either way.
  const matters: Record<string, boolean> = { AMFI: true, Quotes: holds.quoted || holds.gold, FX: holds.foreign || holds.gold };
  const fail = (prefix: string, e: unknown) => {
    if (matters[prefix]) bad += 1;
    result.errors.push(`${prefix}: ${errorText(e)}`);
  };

  if (instruments.some((i) => i.kind === "mf")) {
    try {
      const funds = await refreshFunds(on, forceAmfi);
      result.updated += funds.updated;
      result.failed.push(...funds.failed);
      ok += 1;
    } catch (e) {
      fail("AMFI", e);
    }
  }

  const quoted = instruments.filter((i) => i.kind !== "mf" && i.symbol);
  let unpriced: InstrumentRow[] = [];
  try {
    const pass = await refreshQuotes(on, quoted, today);
    if (pass.anyPrice) ok += 1;
    else {
      if (matters.Quotes) bad += 1;
      if (pass.error) result.errors.push(`Quotes: ${pass.error}`);
    }
    result.updated += pass.updated;
    result.errors.push(...pass.warnings);
    unpriced = pass.unpriced;
    result.failed.push(...unpriced.map((i) => i.name));
  } catch (e) {
    fail("Quotes", e);
  }
  if (unpriced.length && ok > 0) {
    try {
      const switched = await applySymbolChanges(unpriced, on);
      if (switched.length) {
        result.switched = switched;
        const priced = await priceSwitched(on, switched, today);
        result.updated += priced.size;
        const names = new Set(unpriced.filter((i) => priced.has(i.id)).map((i) => i.name));
        result.failed = result.failed.filter((n) => !names.has(n));
      }
    } catch (e) {
      result.errors.push(`Code changes: ${errorText(e)}`);
    }
  }

  try {
    if (await refreshFx(on, today)) ok += 1;
  } catch (e) {
    fail("FX", e);
  }

  try {
    result.dividends = await syncDividends(forceAmfi, on);
  } catch (e) {
    result.errors.push(`Dividends: ${errorText(e)}`);
  }

  try {
    await refreshIndicators(today, on);
  } catch {
    /* the strip keeps its last figures */
  }

  result.someUpdated = ok > 0;
  if (ok > 0) {
    result.lastUpdated = new Date().toISOString();
    await setSetting("prices_updated_at", result.lastUpdated, on);
  } else result.lastUpdated = (await getSetting("prices_updated_at")) || null;
  await setSetting("prices_refresh_failed", JSON.stringify({ holdings: result.failed.length, sources: bad }), on);
  return result;
}

// The ledger is taken as the run begins: a run begun before a lock, restore, reset or start-over
// finds every write it has left refused, and a call made meanwhile shares its failure.
const refreshOnce = singleFlight(async (forceAmfi: boolean) => runRefresh(await openLedger(), forceAmfi));

/**
 * Refreshes every market value the ledger keeps. Overlapping calls share
 * one run and its result. `forceAmfi` downloads the scheme list and the
 * dividends even when they are recent (the explicit refresh buttons).
 * A run belongs to the ledger open when it began: once another is open,
 * whatever it still had to write is refused.
 */
export function refreshPrices(options: { forceAmfi?: boolean } = {}): Promise<RefreshResult> {
  return refreshOnce(options.forceAmfi === true);
}

// ------------------------------------------------------ prices on a date

export async function storedQuoteScale(instrumentId: number): Promise<number> {
  return readQuoteScale(await getSetting(`quote_scale_${instrumentId}`));
}

/** The currency a symbol is quoted in, after minor units; null on any failure. */
export async function quoteCurrency(symbol: string): Promise<string | null> {
  try {
    const q = (await market.quotes([symbol])).find((x) => x.symbol === symbol);
    return q ? quoteUnit(q.currency).currency : null;
  } catch {
    return null;
  }
}

const fundHistories = new Map<string, Promise<NavPoint[]>>();
keptFromLedger(() => fundHistories.clear());

function fundHistory(code: string): Promise<NavPoint[]> {
  let h = fundHistories.get(code);
  if (!h) {
    h = market.mfHistory(code);
    fundHistories.set(code, h);
    h.catch(() => fundHistories.delete(code));
  }
  return h;
}

const FUND_VALUE_MAX_AGE_DAYS = 7;

export interface DatedPrice {
  price: number;
  date: string;
  source: string;
}

/** An instrument's price on a day: a stored one, else its fund value within a week, else the market close. */
export async function priceOnDate(
  instrument: Pick<InstrumentRow, "id" | "kind" | "amfi_code" | "symbol">,
  date: string,
): Promise<DatedPrice | null> {
  const stored = await dbQueryOne<{ close: number; date: string; source: string | null }>(
    "SELECT close, date, source FROM prices WHERE instrument_id = ? AND date = ?",
    [instrument.id, date],
  );
  if (stored) return { price: stored.close, date: stored.date, source: stored.source ?? "saved" };
  if (instrument.kind === "mf" && instrument.amfi_code) {
    const before = (await fundHistory(instrument.amfi_code)).filter((p) => p.date <= date);
    const point = before[before.length - 1];
    if (!point || daysBetween(point.date, date) > FUND_VALUE_MAX_AGE_DAYS) return null;
    return { price: point.nav, date: point.date, source: "AMFI" };
  }
  if (instrument.symbol) {
    const point = await market.priceOn(instrument.symbol, date);
    if (!point) return null;
    return { price: point.nav * (await storedQuoteScale(instrument.id)), date: point.date, source: "market close" };
  }
  return null;
}

// ------------------------------------------------------------ market strip

/** Refreshes the five strip quotes; the month and year bases are fetched once a month. */
export async function refreshIndicators(today: string, on?: LedgerRef): Promise<void> {
  if ((await getSetting("market_strip_hidden")) === "1") return;
  const cache: IndicatorCache | null = readIndicatorCache(await getSetting("market_indicators"));
  const symbols = MARKET_INDICATORS.map((m) => m.symbol);
  // A symbol the service does not answer (no network, a bad day) keeps its last good quote and that quote's date.
  const quotes: Record<string, StripQuote> = { ...(cache?.quotes ?? {}) };
  let fresh = 0;
  for (const q of await market.quotes(symbols)) {
    if (typeof q.price === "number" && q.price > 0) {
      quotes[q.symbol] = { price: q.price, prev: typeof q.prev_close === "number" ? q.prev_close : null, date: q.date ?? null };
      fresh += 1;
    }
  }
  const baseMonth = today.slice(0, 7);
  const dates = stripBaseDates(today);
  const reuse = cache?.baseMonth === baseMonth ? cache.bases : {};
  const closeOn = (symbol: string, date: string) =>
    market.priceOn(symbol, date).then(
      (p) => (p && typeof p.nav === "number" ? p.nav : null),
      () => null,
    );
  const entries = await Promise.all(
    symbols.map(async (s): Promise<[string, StripBases]> => {
      const old = reuse[s];
      const [month, year] = await Promise.all([
        typeof old?.month === "number" ? old.month : closeOn(s, dates.month),
        typeof old?.year === "number" ? old.year : closeOn(s, dates.year),
      ]);
      return [s, { month, year }];
    }),
  );
  const next: IndicatorCache = { fetchedAt: fresh || !cache ? new Date().toISOString() : cache.fetchedAt, quotes, baseMonth, bases: Object.fromEntries(entries) };
  await setSetting("market_indicators", JSON.stringify(next), on);
}
