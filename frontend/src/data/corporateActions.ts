/**
 * Corporate actions written to the ledger: synced dividends, exchange code
 * switches and their undo, and the demerger rows the holding page offers.
 */
import { dbBatch, dbExecute, dbQuery, dbQueryOne, getSetting, setSetting, type LedgerRef, type Statement } from "@/bridge";
import { todayIso, toIsoDate } from "@/engines/dates";
import {
  demergerKey,
  demergerRows,
  dividendPlan,
  dividendRef,
  instrumentData,
  keepsSymbol,
  readTextSet,
  symbolHistory,
  symbolSwitchFor,
  tidyName,
  type CodeChange,
  type Demerger,
  type Entitlement,
  type LedgerTxn,
  type Listing,
  type SymbolHistoryEntry,
} from "@/engines/corporateActions";
import { mapLimit } from "./concurrency";
import { market, type DividendHistory, type InstrumentRow } from "./market";

const DAY_MS = 86_400_000;

function fresh(stamp: string | null, now: number): boolean {
  const last = Date.parse(stamp ?? "");
  return Number.isFinite(last) && now - last < DAY_MS;
}

// --------------------------------------------------------------- dividends

export async function dismissedDividends(): Promise<Set<string>> {
  return readTextSet(await getSetting("dividends_dismissed"));
}

/** Brings one holding's synced dividends in line with the service's history. */
export async function syncHoldingDividends(
  instrumentId: number,
  memberId: number,
  txns: ReadonlyArray<LedgerTxn>,
  history: DividendHistory,
  dismissed: ReadonlySet<string>,
  today = todayIso(),
  on?: LedgerRef,
): Promise<{ added: number; changed: number }> {
  const plan = dividendPlan(txns, history.dividends, history.splits, today);
  const adds = plan.add
    .map((a) => ({ ...a, ref: dividendRef(instrumentId, memberId, a.exDate) }))
    .filter((a) => !dismissed.has(a.ref));
  const statements: Statement[] = [
    ...adds.map((a) => ({
      sql: "INSERT OR IGNORE INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor, note, source, source_ref) VALUES (?,?,?, 'dividend', 0, ?, ?, 'Before TDS', 'yahoo-dividend', ?)",
      params: [instrumentId, memberId, a.exDate, a.perShare, -Math.round(Math.abs(a.gross) * 100), a.ref],
    })),
    ...plan.update.map((u) => ({
      sql: "UPDATE transactions SET amount_minor = ?, price = ?, note = ? WHERE id = ? AND source = 'yahoo-dividend'",
      params: [u.amountMinor, u.price, u.note, u.id],
    })),
    ...plan.remove.map((id) => ({ sql: "DELETE FROM transactions WHERE id = ? AND source = 'yahoo-dividend'", params: [id] })),
  ];
  if (!statements.length) return { added: 0, changed: 0 };
  const results = await dbBatch(statements, on);
  const sum = (from: number, to: number) => results.slice(from, to).reduce((s, r) => s + r.changes, 0);
  return { added: sum(0, adds.length), changed: sum(adds.length, results.length) };
}

const DIVIDEND_FETCHES_AT_ONCE = 4;

/** Dividends of every listed holding, at most once a day unless forced; the number of rows added. */
export async function syncDividends(force = false, on?: LedgerRef): Promise<number> {
  const now = Date.now();
  if (!force && fresh(await getSetting("dividends_synced_at"), now)) return 0;
  const instruments = await dbQuery<InstrumentRow>(
    "SELECT * FROM instruments WHERE kind IN ('stock','etf') AND symbol IS NOT NULL",
  );
  if (!instruments.length) return 0;
  const txns = await dbQuery<LedgerTxn & { instrument_id: number; member_id: number }>(
    "SELECT * FROM transactions WHERE instrument_id IN (" + instruments.map(() => "?").join(",") + ")",
    instruments.map((i) => i.id),
  );
  const held = instruments.filter((i) => txns.some((t) => t.instrument_id === i.id));
  const dismissed = await dismissedDividends();
  const today = toIsoDate(new Date(now));
  let failures = 0;
  const histories = await mapLimit(held, DIVIDEND_FETCHES_AT_ONCE, (i) =>
    market.dividends(String(i.symbol)).catch(() => {
      failures += 1;
      return null;
    }),
  );
  let added = 0;
  for (const [k, instrument] of held.entries()) {
    const history = histories[k];
    if (!history) continue;
    const own = txns.filter((t) => t.instrument_id === instrument.id);
    const members = [...new Set(own.map((t) => t.member_id))];
    for (const member of members) {
      const r = await syncHoldingDividends(instrument.id, member, own.filter((t) => t.member_id === member), history, dismissed, today, on);
      added += r.added;
    }
  }
  if (!(held.length > 0 && failures === held.length)) await setSetting("dividends_synced_at", new Date(now).toISOString(), on);
  return added;
}

// ------------------------------------------------------------ symbol codes

export interface ExchangeLists {
  listings: Listing[];
  changes: CodeChange[];
}

let exchangeLists: ExchangeLists | null = null;

/** The exchange's equity list and code changes, downloaded at most once a day and kept for the page's life. */
export async function loadExchangeLists(on?: LedgerRef): Promise<ExchangeLists | null> {
  if (exchangeLists) return exchangeLists;
  const now = Date.now();
  if (fresh(await getSetting("nse_lists_checked_at"), now)) return null;
  await setSetting("nse_lists_checked_at", new Date(now).toISOString(), on);
  const [listings, changes] = await Promise.all([
    market.nseEquities().catch(() => [] as Listing[]),
    market.nseSymbolChanges().catch(() => [] as CodeChange[]),
  ]);
  if (!listings.length && !changes.length) return null;
  exchangeLists = { listings, changes };
  return exchangeLists;
}

export interface SwitchMade {
  id: number;
  name: string;
  from: string;
  to: string;
}

type SwitchInstrument = Pick<InstrumentRow, "id" | "name" | "symbol" | "data">;

function switchStatement(
  instrument: SwitchInstrument,
  to: { symbol: string; name: string; until: string; via: SymbolHistoryEntry["via"] },
): Statement {
  const data = instrumentData(instrument.data);
  const entry: SymbolHistoryEntry = {
    symbol: String(instrument.symbol ?? ""),
    name: instrument.name,
    until: to.until,
    via: to.via,
    switched_at: new Date().toISOString(),
  };
  const next = { ...data, symbol_history: [...symbolHistory(data), entry], keep_symbol: false };
  return {
    sql: "UPDATE instruments SET symbol = ?, name = ?, exchange = 'NSE', data = ? WHERE id = ?",
    params: [to.symbol, tidyName(to.name), JSON.stringify(next), instrument.id],
  };
}

/** Moves unpriced listed holdings to the exchange code that replaced theirs; never onto a code in use. */
export async function applySymbolChanges(instruments: ReadonlyArray<InstrumentRow>, on?: LedgerRef): Promise<SwitchMade[]> {
  const candidates = instruments.filter(
    (i) => (i.kind === "stock" || i.kind === "etf") && /\.(NS|BO)$/i.test(i.symbol ?? "") && !keepsSymbol(i),
  );
  if (!candidates.length) return [];
  const lists = await loadExchangeLists(on);
  if (!lists) return [];
  const taken = new Set(
    (await dbQuery<{ symbol: string }>("SELECT symbol FROM instruments WHERE symbol IS NOT NULL")).map((r) => r.symbol.toUpperCase()),
  );
  const statements: Statement[] = [];
  const made: SwitchMade[] = [];
  const today = todayIso();
  for (const i of candidates) {
    const sw = symbolSwitchFor(i, lists.listings, lists.changes);
    if (!sw || taken.has(sw.symbol.toUpperCase())) continue;
    taken.add(sw.symbol.toUpperCase());
    statements.push(switchStatement(i, { symbol: sw.symbol, name: sw.name, until: sw.date ?? today, via: sw.via }));
    made.push({ id: i.id, name: tidyName(sw.name), from: sw.from, to: sw.symbol });
  }
  if (statements.length) await dbBatch(statements, on);
  return made;
}

/** Puts back the code an instrument had before its last switch, and stops automatic switching for it. */
export async function undoSymbolSwitch(instrument: SwitchInstrument): Promise<void> {
  const data = instrumentData(instrument.data);
  const history = symbolHistory(data);
  const last = history.pop();
  if (!last) return;
  await dbBatch([
    {
      sql: "UPDATE instruments SET symbol = ?, name = ?, data = ? WHERE id = ?",
      params: [last.symbol, last.name, JSON.stringify({ ...data, symbol_history: history, keep_symbol: true }), instrument.id],
    },
  ]);
}

export async function setSymbolManually(instrument: SwitchInstrument, symbol: string, name?: string | null): Promise<void> {
  await dbBatch([
    switchStatement(instrument, {
      symbol: symbol.trim().toUpperCase(),
      name: name || instrument.name,
      until: todayIso(),
      via: "manual",
    }),
  ]);
}


// --------------------------------------------------------------- demergers

export async function dismissedDemergers(): Promise<Set<string>> {
  return readTextSet(await getSetting("demergers_dismissed"));
}

/** Remembers that the user answered a demerger prompt with "I sold them / not mine". */
export async function dismissDemerger(d: Demerger, instrumentId: number, memberId: number): Promise<void> {
  const keys = await dismissedDemergers();
  keys.add(demergerKey(d, instrumentId, memberId));
  await setSetting("demergers_dismissed", JSON.stringify([...keys]));
}

/** Records the demerger on both companies; the new company's instrument is found or made. Answers its id. */
export async function applyDemerger(
  parent: Pick<InstrumentRow, "id">,
  memberId: number,
  d: Demerger,
  entitlement: Entitlement,
  childQuote?: { date: string; close: number; prev?: number | null } | null,
): Promise<number> {
  const find = () =>
    dbQueryOne<{ id: number }>("SELECT id FROM instruments WHERE isin = ? OR symbol = ? ORDER BY isin = ? DESC LIMIT 1", [
      d.child.isin,
      d.child.symbol,
      d.child.isin,
    ]);
  let child = await find();
  if (!child) {
    await dbExecute(
      "INSERT INTO instruments(kind, name, isin, symbol, exchange, currency, country) VALUES ('stock', ?, ?, ?, 'NSE', 'INR', 'IN')",
      [d.child.name, d.child.isin, d.child.symbol],
    );
    child = await dbQueryOne<{ id: number }>("SELECT id FROM instruments WHERE isin = ?", [d.child.isin]);
  }
  if (!child) throw new Error(`${d.child.name} could not be added`);
  const childId = child.id;
  const statements: Statement[] = demergerRows(entitlement, d).map((r) => ({
    sql: "INSERT INTO transactions(instrument_id, member_id, folio, date, type, units, price, amount_minor, note, source, acquired) VALUES (?,?,?,?,?,?,?,?,?, 'demerger', ?)",
    params: [r.side === "parent" ? parent.id : childId, memberId, r.folio, r.date, r.type, r.units, r.price, Math.round(r.amount * 100), r.note, r.acquired],
  }));
  if (childQuote) {
    statements.push({
      sql: "INSERT OR IGNORE INTO prices(instrument_id, date, close, prev_close, source, fetched_at) VALUES (?,?,?,?, 'Yahoo', datetime('now'))",
      params: [childId, childQuote.date, childQuote.close, childQuote.prev ?? null],
    });
  }
  await dbBatch(statements);
  return childId;
}
