/**
 * Writing a consolidated account statement into the ledger for one member:
 * instruments found or made, every row inserted once by its lasting
 * reference, opening and snapshot rows cut to what the ledger cannot
 * already explain, SIP plans checked against the real purchases, and the
 * import logged.
 */
import { dbBatch, dbExecute, dbQuery, dbQueryOne, openLedger, type LedgerRef, type Statement } from "@/bridge";
import { addMonths, todayIso } from "@/engines/dates";
import { schemeRefs, schemeRows, type CasScheme, type ParsedCas } from "@/engines/imports/cas";
import { planSchemeRows, type LedgerTxn } from "@/engines/imports/openings";
import { detectMonthlySip, isRealPurchase } from "@/engines/sips";
import { findSchemeCodeByName, syncAmfiSchemes } from "./funds";
import { market } from "./market";
import { findOrCreateInstrument } from "./records";
import { reconcileWithStatement, type StatementReconciliation } from "./sips";

export interface SipSuggestion {
  instrumentId: number;
  memberId: number;
  name: string;
  folio: string | null;
  amount: number;
  day: number;
  since: string;
  lastBuy: string;
}

export interface ImportStats {
  schemes: number;
  inserted: number;
  skipped: number;
  unpriced: string[];
  sips: StatementReconciliation[];
  sipSuggestions: SipSuggestion[];
  period: ParsedCas["period"];
  on: string;
}

export interface ImportLogRow {
  id: number;
  file_name: string | null;
  format: string | null;
  investor: string | null;
  stats: string | null;
  imported_at: string;
}

export const recentImports = () => dbQuery<ImportLogRow>("SELECT * FROM imports ORDER BY imported_at DESC, id DESC LIMIT 20");

export const IMPORT_LOG_SQL = "INSERT INTO imports(file_name, format, investor, stats) VALUES (?,?,?,?)";

const TXN_INSERT_SQL =
  "INSERT OR IGNORE INTO transactions(instrument_id, member_id, folio, date, type, units, price, amount_minor, note, source, source_ref)\n" +
  "VALUES (?,?,?,?,?,?,?,?,?, 'cas', ?)";

// ------------------------------------------------------------ instruments

async function schemeMaster(isin: string) {
  return dbQueryOne<{ code: string; name: string }>("SELECT code, name FROM mf_schemes WHERE isin_growth = ? OR isin_reinv = ? LIMIT 1", [isin, isin]);
}

/** A listed symbol for a security: the first NSE hit, else the first BSE one. */
async function symbolFor(isin: string, name: string): Promise<string | null> {
  for (const query of [isin, name]) {
    // A failed search leaves the security unpriced; the import goes on.
    const symbols = (await market.search(query).catch(() => [])).map((h) => h.symbol ?? "").filter(Boolean);
    const pick = symbols.find((s) => s.endsWith(".NS")) ?? symbols.find((s) => s.endsWith(".BO"));
    if (pick) return pick;
  }
  return null;
}

async function instrumentFor(s: CasScheme, on: LedgerRef): Promise<number> {
  if (s.kind === "mf") {
    const master = await schemeMaster(s.isin);
    const code = master?.code ?? (await findSchemeCodeByName(s.name));
    return findOrCreateInstrument({ kind: "mf", name: master?.name ?? s.name, isin: s.isin, amfi_code: code, symbol: null, currency: "INR" }, on);
  }
  const known = await dbQueryOne<{ id: number }>("SELECT id FROM instruments WHERE isin = ? AND kind != 'mf'", [s.isin]);
  if (known) return known.id;
  const symbol = await symbolFor(s.isin, s.name);
  return findOrCreateInstrument({
    kind: s.kind === "etf" ? "etf" : "stock",
    name: s.name,
    isin: s.isin,
    symbol,
    exchange: symbol?.endsWith(".BO") ? "BSE" : "NSE",
    currency: "INR",
  }, on);
}

/** The instrument a scheme would land in, without making one. */
async function existingInstrument(s: CasScheme): Promise<number | null> {
  if (s.kind === "mf") {
    const master = await schemeMaster(s.isin);
    if (master) {
      const byCode = await dbQueryOne<{ id: number }>("SELECT id FROM instruments WHERE amfi_code = ?", [master.code]);
      if (byCode) return byCode.id;
    }
    return (await dbQueryOne<{ id: number }>("SELECT id FROM instruments WHERE isin = ? AND kind = 'mf'", [s.isin]))?.id ?? null;
  }
  return (await dbQueryOne<{ id: number }>("SELECT id FROM instruments WHERE isin = ? AND kind != 'mf'", [s.isin]))?.id ?? null;
}

// ------------------------------------------------------------------ plans

const heldRows = (instrumentId: number, memberId: number) =>
  dbQuery<LedgerTxn>(
    "SELECT id, date, type, units, amount_minor, folio, source, source_ref FROM transactions WHERE instrument_id = ? AND member_id = ?",
    [instrumentId, memberId],
  );

async function knownRefs(refs: readonly string[]): Promise<Set<string>> {
  const out = new Set<string>();
  for (let i = 0; i < refs.length; i += 400) {
    const chunk = refs.slice(i, i + 400);
    const rows = await dbQuery<{ source_ref: string }>(
      `SELECT source_ref FROM transactions WHERE source_ref IN (${chunk.map(() => "?").join(",")})`,
      chunk,
    );
    for (const r of rows) out.add(r.source_ref);
  }
  return out;
}

async function planFor(parsed: ParsedCas, s: CasScheme, instrumentId: number | null, memberId: number, today: string) {
  const rows = schemeRows(s, parsed.period, today);
  const refs = schemeRefs(s, rows);
  const held = instrumentId === null ? [] : await heldRows(instrumentId, memberId);
  const known = await knownRefs(refs);
  return { rows, plan: planSchemeRows({ format: parsed.format, name: s.name, folio: s.folio, rows, refs, held, known }) };
}

/** What the review should say before importing: holdings where the ledger already has more than the statement. */
export async function casLedgerNotes(parsed: ParsedCas, memberId: number, today = todayIso()): Promise<string[]> {
  const notes: string[] = [];
  for (const s of parsed.schemes) {
    const id = await existingInstrument(s);
    if (id === null) continue;
    const { plan } = await planFor(parsed, s, id, memberId, today);
    if (plan.warning) notes.push(plan.warning);
  }
  return notes;
}

// ----------------------------------------------------------------- import

function schemeStatements(instrumentId: number, memberId: number, s: CasScheme, plan: Awaited<ReturnType<typeof planFor>>["plan"]): Statement[] {
  const out: Statement[] = plan.rows.map(({ row, ref }) => ({
    sql: TXN_INSERT_SQL,
    params: [
      instrumentId,
      memberId,
      s.folio,
      row.date,
      row.type,
      row.units,
      row.price,
      row.type === "bonus" ? 0 : Math.round(row.amount * 100),
      row.description,
      ref,
    ],
  }));
  for (const { row, ref } of plan.rows) {
    if (row.type === "bonus" && row.amount !== 0)
      out.push({ sql: "UPDATE transactions SET amount_minor = 0 WHERE source_ref = ? AND type = 'bonus' AND source = 'cas'", params: [ref] });
  }
  for (const c of plan.changes) {
    out.push(
      c.units === null
        ? { sql: "DELETE FROM transactions WHERE id = ? AND source = 'cas' AND type = 'opening'", params: [c.id] }
        : {
            sql: "UPDATE transactions SET units = ?, amount_minor = ? WHERE id = ? AND source = 'cas' AND type = 'opening'",
            params: [c.units, c.amount_minor, c.id],
          },
    );
  }
  if (s.nav !== null && s.navDate)
    out.push({
      sql: "INSERT INTO prices(instrument_id, date, close, source, fetched_at) VALUES (?,?,?, 'CAS', datetime('now'))\nON CONFLICT(instrument_id, date) DO NOTHING",
      params: [instrumentId, s.navDate, s.nav],
    });
  if (s.folio && s.isin)
    out.push({
      sql:
        "INSERT INTO folios(folio, isin, member_id, nominees, registrar) VALUES (?,?,?,?,?)\n" +
        "ON CONFLICT(folio, isin) DO UPDATE SET nominees = excluded.nominees, member_id = excluded.member_id",
      params: [s.folio, s.isin, memberId, JSON.stringify(s.nominees), s.registrar],
    });
  return out;
}

async function sipSuggestion(instrumentId: number, memberId: number, s: CasScheme, end: string): Promise<SipSuggestion | null> {
  if (await dbQueryOne("SELECT id FROM sips WHERE instrument_id=? AND member_id=?", [instrumentId, memberId])) return null;
  const rows = await dbQuery<{ id: number; date: string; amount_minor: number; units: number; type: string; folio: string | null }>(
    "SELECT id, date, amount_minor, units, type, folio FROM transactions WHERE instrument_id=? AND member_id=? AND source='cas'",
    [instrumentId, memberId],
  );
  const txns = rows.map((r) => ({ ...r, amount: r.amount_minor / 100 }));
  const found = detectMonthlySip(txns);
  if (!found) return null;
  const lastBuy = txns
    .filter((t) => (t.type === "sip" || t.type === "buy") && isRealPurchase(t))
    .map((t) => t.date)
    .sort()
    .pop();
  if (!lastBuy || lastBuy < addMonths(end, -2)) return null;
  return { instrumentId, memberId, name: s.name, folio: s.folio, ...found, lastBuy };
}

export type Progress = (done: number, total: number) => void;

export async function importCas(
  parsed: ParsedCas,
  memberId: number,
  chosen: readonly CasScheme[],
  fileName: string,
  today = todayIso(),
  onProgress?: Progress,
): Promise<ImportStats> {
  // Everything this import writes goes into the ledger open as it began, or nowhere.
  const on = await openLedger();
  await syncAmfiSchemes(false, undefined, on).catch(() => null);
  const stats: ImportStats = { schemes: 0, inserted: 0, skipped: 0, unpriced: [], sips: [], sipSuggestions: [], period: parsed.period, on: today };
  const span = parsed.period.from && parsed.period.to ? { from: parsed.period.from, to: parsed.period.to } : null;
  for (const s of chosen) {
    onProgress?.(stats.schemes, chosen.length);
    const instrumentId = await instrumentFor(s, on);
    const { rows, plan } = await planFor(parsed, s, instrumentId, memberId, today);
    const statements = schemeStatements(instrumentId, memberId, s, plan);
    const results = statements.length ? await dbBatch(statements, on) : [];
    const inserted = results.slice(0, plan.rows.length).reduce((n, r) => n + r.changes, 0);
    stats.inserted += inserted;
    stats.skipped += rows.length - inserted;
    stats.schemes += 1;
    const inst = await dbQueryOne<{ symbol: string | null; kind: string; amfi_code: string | null }>(
      "SELECT symbol, kind, amfi_code FROM instruments WHERE id=?",
      [instrumentId],
    );
    if (inst && !inst.symbol && !inst.amfi_code) stats.unpriced.push(s.name);
    const rec = await reconcileWithStatement(instrumentId, memberId, span, s.name, on);
    if (rec.matched.length || rec.changed.length || rec.missed.length) stats.sips.push(rec);
    const suggestion = await sipSuggestion(instrumentId, memberId, s, parsed.period.to ?? today);
    if (suggestion) stats.sipSuggestions.push(suggestion);
  }
  await dbExecute(IMPORT_LOG_SQL, [fileName, parsed.format, parsed.investor.name ?? parsed.investor.pan ?? null, JSON.stringify(stats)], on);
  return stats;
}
