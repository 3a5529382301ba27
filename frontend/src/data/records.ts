/**
 * Every change the screens make to the family's records, as fixed SQL with
 * `?` parameters sent through the bridge. Keeping the statements here keeps
 * column lists, defaults and side rules the same wherever a record is
 * saved.
 *
 * Each `save…` updates when the record carries an `id` and inserts
 * otherwise, resolving with the id. Missing optional fields are sent as
 * null. Bridge errors pass through unchanged; nothing retries.
 */
import { readJsonObject } from "@/engines/json";
import { dbBatch, dbExecute, dbQuery, dbQueryOne, SETTING_WRITE_SQL, type LedgerRef, type Param } from "@/bridge";
import { toMinor } from "@/engines/money";

type Id = number;
type Opt<T> = T | null | undefined;

const nul = <T,>(v: Opt<T>): T | null => (v === undefined ? null : v);

export { readJsonObject };

async function save(id: Opt<Id>, update: string, insert: string, params: Param[], on?: LedgerRef): Promise<Id> {
  if (id) {
    await dbExecute(update, [...params, id], on);
    return id;
  }
  return (await dbExecute(insert, params, on)).last_insert_id;
}

// ---------------------------------------------------------------- members

export interface MemberRow {
  id: Id;
  name: string;
  relation: string | null;
  dob: string | null;
  pan: string | null;
  color: string | null;
  sort: number;
  created_at: string;
  residency: string;
  tax_slab: number | null;
}

export interface MemberInput {
  id?: Opt<Id>;
  name: string;
  relation?: Opt<string>;
  dob?: Opt<string>;
  pan?: Opt<string>;
  color?: Opt<string>;
  residency?: Opt<string>;
  tax_slab?: Opt<number>;
}

export const listMembers = () => dbQuery<MemberRow>("SELECT * FROM members ORDER BY sort, id");

/** A new member goes last. */
export function saveMember(m: MemberInput): Promise<Id> {
  return save(
    m.id,
    "UPDATE members SET name=?, relation=?, dob=?, pan=?, color=?, residency=?, tax_slab=? WHERE id=?",
    "INSERT INTO members(name, relation, dob, pan, color, residency, tax_slab, sort) VALUES (?,?,?,?,?,?,?, (SELECT coalesce(max(sort),0)+1 FROM members))",
    [m.name, nul(m.relation), nul(m.dob), nul(m.pan), nul(m.color), m.residency || "resident", nul(m.tax_slab)],
  );
}

/** The schema's cascades remove the member's records. */
export const deleteMember = (id: Id) => dbExecute("DELETE FROM members WHERE id=?", [id]);

// ----------------------------------------------------------------- assets

export interface AssetRow {
  id: Id;
  member_id: Id | null;
  type: string;
  name: string;
  institution: string | null;
  currency: string;
  data: string;
  nominee: string | null;
  notes: string | null;
  is_closed: number;
  created_at: string;
  updated_at: string;
  [column: string]: unknown;
}

export interface AssetInput {
  id?: Opt<Id>;
  member_id?: Opt<Id>;
  type: string;
  name: string;
  institution?: Opt<string>;
  currency?: Opt<string>;
  data?: Opt<Record<string, unknown>>;
  nominee?: Opt<string>;
  notes?: Opt<string>;
  is_closed?: Opt<number | boolean>;
}

export const listAssets = () => dbQuery<AssetRow>("SELECT * FROM assets ORDER BY is_closed, id");

export const ASSET_UPDATE_SQL =
  "UPDATE assets SET member_id=?, type=?, name=?, institution=?, currency=?, data=?, nominee=?, notes=?, is_closed=?, updated_at=datetime('now') WHERE id=?";
export const ASSET_INSERT_SQL =
  "INSERT INTO assets(member_id, type, name, institution, currency, data, nominee, notes, is_closed) VALUES (?,?,?,?,?,?,?,?,?)";

/** The asset's columns in the order of both statements (the update adds the id). */
export function assetParams(a: AssetInput): Param[] {
  return [
    nul(a.member_id),
    a.type,
    a.name,
    nul(a.institution),
    a.currency || "INR",
    JSON.stringify(a.data ?? {}),
    nul(a.nominee),
    nul(a.notes),
    a.is_closed ? 1 : 0,
  ];
}

export function saveAsset(a: AssetInput, on?: LedgerRef): Promise<Id> {
  return save(a.id, ASSET_UPDATE_SQL, ASSET_INSERT_SQL, assetParams(a), on);
}

export const deleteAsset = (id: Id) => dbExecute("DELETE FROM assets WHERE id=?", [id]);

// ----------------------------------------------------------------- income

export interface IncomeRow {
  id: Id;
  member_id: Id | null;
  kind: string;
  name: string;
  amount: number;
  frequency: string;
  start: string | null;
  end_date: string | null;
  data: string;
  [column: string]: unknown;
}

export interface IncomeInput {
  id?: Opt<Id>;
  member_id?: Opt<Id>;
  kind: string;
  name: string;
  amount: number;
  frequency: string;
  start?: Opt<string>;
  end_date?: Opt<string>;
  data?: Opt<Record<string, unknown>>;
}

export const listIncome = () => dbQuery<IncomeRow>("SELECT * FROM income ORDER BY member_id, id");

export function saveIncome(i: IncomeInput): Promise<Id> {
  return save(
    i.id,
    "UPDATE income SET member_id=?, kind=?, name=?, amount=?, frequency=?, start=?, end_date=?, data=? WHERE id=?",
    "INSERT INTO income(member_id, kind, name, amount, frequency, start, end_date, data) VALUES (?,?,?,?,?,?,?,?)",
    [
      nul(i.member_id),
      i.kind,
      i.name,
      i.amount,
      i.frequency,
      nul(i.start),
      i.end_date || null,
      JSON.stringify(i.data ?? {}),
    ],
  );
}

export const deleteIncome = (id: Id) => dbExecute("DELETE FROM income WHERE id=?", [id]);

/** Sets one month's correction ("YYYY-MM") of an income row, or removes it with null. */
export function setIncomeOverride(row: Pick<IncomeRow, "id" | "data">, month: string, amount: number | null) {
  const data = readJsonObject(row.data);
  const prior = data.overrides;
  const overrides: Record<string, unknown> =
    prior && typeof prior === "object" && !Array.isArray(prior) ? { ...prior } : {};
  if (amount === null) delete overrides[month];
  else overrides[month] = amount;
  return dbExecute("UPDATE income SET data=? WHERE id=?", [JSON.stringify({ ...data, overrides }), row.id]);
}

// ------------------------------------------------ instruments and trades

export interface InstrumentInput {
  kind: "mf" | "stock" | "etf" | "crypto";
  name: string;
  isin?: Opt<string>;
  amfi_code?: Opt<string>;
  symbol?: Opt<string>;
  exchange?: Opt<string>;
  currency?: Opt<string>;
  country?: Opt<string>;
  category?: Opt<string>;
}

/** The instrument with the same scheme code, symbol or ISIN (in that order), else a new one. */
export async function findOrCreateInstrument(i: InstrumentInput, on?: LedgerRef): Promise<Id> {
  const lookups: Array<[string, Param[]]> = [];
  if (i.amfi_code) lookups.push(["SELECT id FROM instruments WHERE amfi_code = ?", [i.amfi_code]]);
  if (i.symbol) lookups.push(["SELECT id FROM instruments WHERE symbol = ?", [i.symbol]]);
  if (i.isin) lookups.push(["SELECT id FROM instruments WHERE isin = ? AND kind = ?", [i.isin, i.kind]]);
  for (const [sql, params] of lookups) {
    const hit = await dbQueryOne<{ id: Id }>(sql, params);
    if (hit) return hit.id;
  }
  const r = await dbExecute(
    "INSERT INTO instruments(kind, name, isin, amfi_code, symbol, exchange, currency, country, category) VALUES (?,?,?,?,?,?,?,?,?)",
    [
      i.kind,
      i.name,
      nul(i.isin),
      nul(i.amfi_code),
      nul(i.symbol),
      nul(i.exchange),
      i.currency || "INR",
      i.country || "IN",
      nul(i.category),
    ],
    on,
  );
  return r.last_insert_id;
}

export interface TransactionRow {
  id: Id;
  instrument_id: Id;
  member_id: Id;
  folio: string | null;
  date: string;
  type: string;
  units: number | null;
  price: number | null;
  amount_minor: number;
  note: string | null;
  source: string;
  source_ref: string | null;
  [column: string]: unknown;
}

export const holdingTransactions = (instrumentId: Id, memberId: Id) =>
  dbQuery<TransactionRow>(
    "SELECT * FROM transactions WHERE instrument_id=? AND member_id=? ORDER BY date DESC, id DESC",
    [instrumentId, memberId],
  );

export interface TransactionInput {
  instrument_id: Id;
  member_id: Id;
  folio?: Opt<string>;
  date: string;
  type: string;
  units?: Opt<number>;
  price?: Opt<number>;
  /** Rupees, in the ledger's sign: positive paid in, negative received. */
  amount: number;
  note?: Opt<string>;
}

export async function addTransaction(t: TransactionInput): Promise<Id> {
  const r = await dbExecute(
    "INSERT INTO transactions(instrument_id, member_id, folio, date, type, units, price, amount_minor, note, source) VALUES (?,?,?,?,?,?,?,?,?, 'manual')",
    [t.instrument_id, t.member_id, nul(t.folio), t.date, t.type, nul(t.units), nul(t.price), toMinor(t.amount), nul(t.note)],
  );
  return r.last_insert_id;
}

/** Units as a note shows them: at most 6 decimals, no trailing zeros. */
function unitsText(n: number): string {
  return String(Number(n.toFixed(6)));
}

export interface TransactionUpdate {
  id: Id;
  date: string;
  type: string;
  units?: Opt<number>;
  price?: Opt<number>;
  amount: number;
  folio?: Opt<string>;
}

/**
 * Saves an edited transaction. The stored note stays, except that a synced
 * dividend whose amount changes notes the units it was edited for, so a
 * later change of holdings can scale it.
 */
export async function updateTransaction(t: TransactionUpdate) {
  const old = await dbQueryOne<{
    source: string;
    amount_minor: number;
    note: string | null;
    instrument_id: Id;
    member_id: Id;
  }>("SELECT source, amount_minor, note, instrument_id, member_id FROM transactions WHERE id=?", [t.id]);
  const minor = toMinor(t.amount);
  let note = old?.note ?? null;
  if (old && old.source === "yahoo-dividend" && old.amount_minor !== minor) {
    const held = await dbQueryOne<{ u: number | null }>(
      "SELECT SUM(units) AS u FROM transactions WHERE instrument_id=? AND member_id=? AND date < ? AND id <> ?",
      [old.instrument_id, old.member_id, t.date, t.id],
    );
    note = `Edited for ${unitsText(held?.u ?? 0)} units`;
  }
  return dbExecute(
    "UPDATE transactions SET date=?, type=?, units=?, price=?, amount_minor=?, folio=?, note=? WHERE id=?",
    [t.date, t.type, nul(t.units), nul(t.price), minor, nul(t.folio), note, t.id],
  );
}

/** A dividend is money received, so it is stored negative whatever sign is given. */
export const setDividendAmount = (id: Id, amount: number, note: Opt<string>) =>
  dbExecute("UPDATE transactions SET amount_minor = ?, note = ? WHERE id = ? AND type = 'dividend'", [
    -toMinor(Math.abs(amount)),
    nul(note),
    id,
  ]);

/**
 * Deletes a transaction. A synced dividend's reference is remembered in
 * `dividends_dismissed` first, so the next dividend sync does not bring it back.
 */
export async function deleteTransaction(id: Id) {
  const row = await dbQueryOne<{ source: string; source_ref: string | null }>(
    "SELECT source, source_ref FROM transactions WHERE id=?",
    [id],
  );
  if (row && row.source === "yahoo-dividend" && row.source_ref) {
    const stored = await dbQueryOne<{ value: string | null }>(
      "SELECT value FROM settings WHERE key='dividends_dismissed'",
    );
    let dismissed: unknown[] = [];
    try {
      const parsed = JSON.parse(stored?.value ?? "[]");
      if (Array.isArray(parsed)) dismissed = parsed;
    } catch {
      dismissed = [];
    }
    if (!dismissed.includes(row.source_ref)) {
      dismissed.push(row.source_ref);
      await dbExecute(
        "INSERT INTO settings(key, value) VALUES('dividends_dismissed', ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        [JSON.stringify(dismissed)],
      );
    }
  }
  return dbExecute("DELETE FROM transactions WHERE id=?", [id]);
}

/** One member's holding of an instrument; the instrument goes only when nobody else holds it. */
export const deleteHolding = (instrumentId: Id, memberId: Id) =>
  dbBatch([
    { sql: "DELETE FROM transactions WHERE instrument_id=? AND member_id=?", params: [instrumentId, memberId] },
    { sql: "DELETE FROM sips WHERE instrument_id=? AND member_id=?", params: [instrumentId, memberId] },
    {
      sql: "DELETE FROM instruments WHERE id=? AND NOT EXISTS (SELECT 1 FROM transactions WHERE instrument_id=?)",
      params: [instrumentId, instrumentId],
    },
  ]);

/** The capital-gains class override ("tax:<class>") or the fund category; null clears it. */
export const setInstrumentCategory = (id: Id, category: Opt<string>) =>
  dbExecute("UPDATE instruments SET category=? WHERE id=?", [nul(category), id]);

export const setFmv2018 = (id: Id, value: Opt<number>) =>
  dbExecute("UPDATE instruments SET fmv_2018=? WHERE id=?", [nul(value), id]);

/** A price the user typed; an existing row keeps its previous close. */
export const setManualPrice = (id: Id, date: string, close: number) =>
  dbExecute(
    "INSERT INTO prices(instrument_id, date, close, source, fetched_at) VALUES (?,?,?, 'Manual', datetime('now'))\n" +
      "ON CONFLICT(instrument_id, date) DO UPDATE SET close = excluded.close, source = 'Manual', fetched_at = excluded.fetched_at",
    [id, date, close],
  );

// --------------------------------------------------- documents and notes

export interface DocumentRow {
  id: Id;
  member_id: Id | null;
  category: string;
  title: string;
  file_name: string;
  mime: string | null;
  size: number;
  blob_id: string;
  expiry_date: string | null;
  notes: string | null;
  asset_id: Id | null;
  [column: string]: unknown;
}

export interface DocumentInput {
  id?: Opt<Id>;
  member_id?: Opt<Id>;
  category: string;
  title: string;
  file_name?: Opt<string>;
  mime?: Opt<string>;
  size?: Opt<number>;
  blob_id?: Opt<string>;
  expiry_date?: Opt<string>;
  notes?: Opt<string>;
  asset_id?: Opt<Id>;
}

export const listDocuments = () => dbQuery<DocumentRow>("SELECT * FROM documents ORDER BY category, title");

/** File name, type, size and blob are fixed when the document is stored. */
export async function saveDocument(d: DocumentInput): Promise<Id> {
  if (d.id) {
    await dbExecute(
      "UPDATE documents SET title=?, category=?, member_id=?, expiry_date=?, notes=?, asset_id=? WHERE id=?",
      [d.title, d.category, nul(d.member_id), nul(d.expiry_date), nul(d.notes), nul(d.asset_id), d.id],
    );
    return d.id;
  }
  const r = await dbExecute(
    "INSERT INTO documents(member_id, category, title, file_name, mime, size, blob_id, expiry_date, notes, asset_id) VALUES (?,?,?,?,?,?,?,?,?,?)",
    [
      nul(d.member_id),
      d.category,
      d.title,
      nul(d.file_name),
      nul(d.mime),
      nul(d.size),
      nul(d.blob_id),
      nul(d.expiry_date),
      nul(d.notes),
      nul(d.asset_id),
    ],
  );
  return r.last_insert_id;
}

/** The encrypted file itself is removed by the documents screen through `doc_delete`. */
export const deleteDocument = (id: Id) => dbExecute("DELETE FROM documents WHERE id=?", [id]);

export interface NoteRow {
  id: Id;
  kind: string;
  title: string;
  body: string;
  updated_at: string;
  [column: string]: unknown;
}

export const listNotes = (kind?: string) =>
  kind
    ? dbQuery<NoteRow>("SELECT * FROM notes WHERE kind=? ORDER BY id", [kind])
    : dbQuery<NoteRow>("SELECT * FROM notes ORDER BY id");

/** A note keeps its kind for life. */
export async function saveNote(n: { id?: Opt<Id>; kind: string; title: string; body: string }): Promise<Id> {
  if (n.id) {
    await dbExecute("UPDATE notes SET title=?, body=?, updated_at=datetime('now') WHERE id=?", [n.title, n.body, n.id]);
    return n.id;
  }
  const r = await dbExecute("INSERT INTO notes(kind, title, body) VALUES (?,?,?)", [n.kind, n.title, n.body]);
  return r.last_insert_id;
}

// ------------------------------------------------------- first-run family

/** The six member colours, handed out by position. */
export const MEMBER_COLORS = ["#102A23", "#087F5B", "#3B6FC4", "#8064B5", "#B78122", "#64748B"] as const;

/**
 * The family a new ledger starts with: its name, one member per person in
 * order, and the idle-lock default. One transaction, so a failure midway
 * leaves nothing behind and a second try cannot add anyone twice.
 */
export function writeFirstRunFamily(familyName: string, people: Array<{ name: string; relation: string }>) {
  return dbBatch([
    { sql: SETTING_WRITE_SQL, params: ["family_name", familyName] },
    ...people.map((p, i) => ({
      sql: "INSERT INTO members(name, relation, color, sort) VALUES (?,?,?,?)",
      params: [p.name, p.relation, MEMBER_COLORS[i % MEMBER_COLORS.length], i],
    })),
    { sql: SETTING_WRITE_SQL, params: ["autolock_minutes", "10"] },
  ]);
}

/**
 * True when the open ledger is one whose first run stopped before the family step: no family
 * name, nobody in it and nothing else recorded. Only such an empty ledger is taken through the
 * setup again; one that cannot be read is never taken for it.
 */
export async function firstRunUnfinished(): Promise<boolean> {
  try {
    const row = await dbQueryOne<{ family: string | null; rows: number }>(
      `SELECT (SELECT value FROM settings WHERE key = 'family_name') AS family,
              (SELECT count(*) FROM members) + (SELECT count(*) FROM assets) + (SELECT count(*) FROM transactions)
                + (SELECT count(*) FROM income) + (SELECT count(*) FROM documents) + (SELECT count(*) FROM notes) AS rows`,
    );
    return !!row && row.rows === 0 && !(row.family ?? "").trim();
  } catch {
    return false;
  }
}
