/**
 * The property ledger's data access: loading a property with its entries,
 * valuations, linked loans and rent, every write of the ledger, linking
 * loans and rent to a property, and re-deriving the asset's own `data`
 * after each change. Starting a property's ledger and deleting a property
 * each run as one batch, so a failure midway leaves nothing half done.
 */
import { dbBatch, dbExecute, dbQuery, dbQueryOne, type Statement } from "@/bridge";
import { todayIso } from "@/engines/dates";
import { numOf } from "@/engines/deposits";
import { parseIncome, type IncomeRowLike } from "@/engines/income";
import {
  derivePropertyData,
  parseEntry,
  type LinkedLoan,
  type PropertyEntry,
  type PropertyEntryRow,
  type PropertyParts,
  type PropertyValueRow,
} from "@/engines/property";
import { jsonPath, jsonRemove, jsonSet } from "./jsonEdit";
import { ASSET_INSERT_SQL, ASSET_UPDATE_SQL, assetParams, readJsonObject, type AssetInput, type AssetRow } from "./records";

// A row whose data is not valid JSON would make json_extract fail the whole query; CASE
// evaluates lazily, so such a row is simply not linked.
const LINKED = "CASE WHEN json_valid(data) THEN json_extract(data, '$.property_id') END IS NOT NULL";

const linkedTo = (data: Record<string, unknown>): number | null => {
  const id = Number(data.property_id);
  return data.property_id !== undefined && data.property_id !== null && data.property_id !== "" && Number.isFinite(id) ? id : null;
};

const emptyParts = (): PropertyParts => ({ entries: [], values: [], loans: [], rents: [] });

/** Every property's ledger, linked loans and rent, by asset id. */
export async function loadPropertyParts(): Promise<Map<number, PropertyParts>> {
  const [entries, values, loans, rents] = await Promise.all([
    dbQuery<PropertyEntryRow>("SELECT * FROM property_entries ORDER BY date, id"),
    dbQuery<PropertyValueRow>("SELECT * FROM property_values ORDER BY date"),
    dbQuery<AssetRow>(`SELECT * FROM assets WHERE type = 'loan' AND ${LINKED}`),
    dbQuery<IncomeRowLike>(`SELECT * FROM income WHERE ${LINKED}`),
  ]);
  const parts = new Map<number, PropertyParts>();
  const of = (id: number) => {
    let p = parts.get(id);
    if (!p) parts.set(id, (p = emptyParts()));
    return p;
  };
  for (const e of entries) of(e.asset_id).entries.push(parseEntry(e));
  for (const v of values) of(v.asset_id).values.push(v);
  for (const l of loans) {
    const data = readJsonObject(l.data);
    const id = linkedTo(data);
    if (id !== null) of(id).loans.push({ id: l.id, name: l.name, data } satisfies LinkedLoan);
  }
  for (const r of rents) {
    const income = parseIncome(r);
    const id = linkedTo(income.meta);
    if (id !== null) of(id).rents.push(income);
  }
  return parts;
}

export interface PropertyView {
  asset: AssetRow;
  data: Record<string, unknown>;
  parts: PropertyParts;
  docs: Record<string, unknown>[];
}

/** One property with its parts and documents; null once the asset is gone. */
export async function loadProperty(id: number): Promise<PropertyView | null> {
  const [asset, parts, docs] = await Promise.all([
    dbQueryOne<AssetRow>("SELECT * FROM assets WHERE id = ?", [id]),
    loadPropertyParts(),
    dbQuery<Record<string, unknown>>("SELECT * FROM documents WHERE asset_id = ? ORDER BY created_at DESC", [id]),
  ]);
  if (!asset) return null;
  return { asset, data: readJsonObject(asset.data), parts: parts.get(id) ?? emptyParts(), docs };
}

/** Every property by name, for pickers. */
export const listProperties = () =>
  dbQuery<{ id: number; name: string; member_id: number | null }>(
    "SELECT id, name, member_id FROM assets WHERE type = 'real_estate' ORDER BY name",
  );

// ------------------------------------------------------ re-deriving data

const SYNC_SQL = "UPDATE assets SET data = ?, is_closed = ?, updated_at = datetime('now') WHERE id = ?";

/** Writes the asset's cost, value and sale as its ledger now has them. */
export async function syncPropertyAsset(assetId: number, today: string = todayIso()): Promise<void> {
  const [asset, entries, values] = await Promise.all([
    dbQueryOne<AssetRow>("SELECT * FROM assets WHERE id = ?", [assetId]),
    dbQuery<PropertyEntryRow>("SELECT * FROM property_entries WHERE asset_id = ?", [assetId]),
    dbQuery<PropertyValueRow>("SELECT * FROM property_values WHERE asset_id = ? ORDER BY date", [assetId]),
  ]);
  if (!asset) return;
  const { data, isClosed } = derivePropertyData(readJsonObject(asset.data), entries.map(parseEntry), values, today);
  await dbExecute(SYNC_SQL, [JSON.stringify(data), isClosed, assetId]);
}

// ----------------------------------------------------------------- writes

export interface EntryInput {
  id?: number | null;
  asset_id: number;
  date: string;
  kind: string;
  amount: number;
  frequency?: string | null;
  end_date?: string | null;
  note?: string | null;
  data?: PropertyEntry["data"];
}

const recurring = (frequency: string | null | undefined) => !!frequency && frequency !== "once";

export async function saveEntry(entry: EntryInput): Promise<void> {
  const params = [
    entry.date,
    entry.kind,
    entry.amount,
    entry.frequency || null,
    entry.end_date || null,
    entry.note || null,
    recurring(entry.frequency) ? JSON.stringify(entry.data ?? { changes: [], overrides: {} }) : "{}",
  ];
  if (entry.id) {
    await dbExecute("UPDATE property_entries SET date=?, kind=?, amount=?, frequency=?, end_date=?, note=?, data=? WHERE id=?", [...params, entry.id]);
  } else {
    await dbExecute(
      "INSERT INTO property_entries(date, kind, amount, frequency, end_date, note, data, asset_id) VALUES (?,?,?,?,?,?,?,?)",
      [...params, entry.asset_id],
    );
  }
  await syncPropertyAsset(entry.asset_id);
}

/**
 * Corrects one month ("YYYY-MM") of a recurring entry; 0 skips it, null removes the correction.
 * The month is changed where it is stored, so a second quick correction never undoes the first.
 */
export async function setEntryOverride(entry: Pick<PropertyEntry, "id" | "asset_id">, month: string, amount: number | null): Promise<void> {
  const target = { table: "property_entries", id: entry.id } as const;
  const path = jsonPath("overrides", month);
  await (amount === null ? jsonRemove(target, path) : jsonSet(target, path, amount));
  await syncPropertyAsset(entry.asset_id);
}

/**
 * A new amount each time from a date on, appended where it is stored. A later change of the same
 * date wins when amounts are read, so appending replaces it without rewriting the list.
 */
export async function addEntryChange(entry: Pick<PropertyEntry, "id" | "asset_id">, from: string, amount: number): Promise<void> {
  await jsonSet({ table: "property_entries", id: entry.id }, jsonPath("changes", "#"), { from, amount });
  await syncPropertyAsset(entry.asset_id);
}

export async function stopEntry(entry: Pick<PropertyEntry, "id" | "asset_id">, date: string): Promise<void> {
  await dbExecute("UPDATE property_entries SET end_date = ? WHERE id = ?", [date, entry.id]);
  await syncPropertyAsset(entry.asset_id);
}

export async function deleteEntry(id: number, assetId: number): Promise<void> {
  await dbExecute("DELETE FROM property_entries WHERE id = ?", [id]);
  await syncPropertyAsset(assetId);
}

const VALUATION_SQL = "INSERT OR REPLACE INTO property_values(asset_id, date, value, source) VALUES (?,?,?,?)";

/** Saves a valuation; `was` is the date being edited, whose valuation moves to the new date. */
export async function saveValuation(v: { asset_id: number; date: string; value: number; source?: string | null; was?: string | null }): Promise<void> {
  const statements: Statement[] = [];
  if (v.was && v.was !== v.date) {
    statements.push({ sql: "DELETE FROM property_values WHERE asset_id = ? AND date = ?", params: [v.asset_id, v.was] });
  }
  statements.push({ sql: VALUATION_SQL, params: [v.asset_id, v.date, v.value, v.source || null] });
  await dbBatch(statements);
  await syncPropertyAsset(v.asset_id);
}

export async function deleteValuation(assetId: number, date: string): Promise<void> {
  await dbExecute("DELETE FROM property_values WHERE asset_id = ? AND date = ?", [assetId, date]);
  await syncPropertyAsset(assetId);
}

const DELETE_SALE_SQL = "DELETE FROM property_entries WHERE asset_id = ? AND kind IN ('sale', 'sale_cost')";

/** Records the property's one sale, replacing any earlier record of it. */
export async function recordSale(assetId: number, sale: { date: string; price: number; costs?: number; note?: string | null }): Promise<void> {
  const statements: Statement[] = [
    { sql: DELETE_SALE_SQL, params: [assetId] },
    {
      sql: "INSERT INTO property_entries(asset_id, date, kind, amount, note) VALUES (?,?,?,?,?)",
      params: [assetId, sale.date, "sale", sale.price, sale.note || null],
    },
  ];
  if ((sale.costs ?? 0) > 0) {
    statements.push({ sql: "INSERT INTO property_entries(asset_id, date, kind, amount) VALUES (?,?,?,?)", params: [assetId, sale.date, "sale_cost", sale.costs] });
  }
  await dbBatch(statements);
  await syncPropertyAsset(assetId);
}

export async function undoSale(assetId: number): Promise<void> {
  await dbExecute(DELETE_SALE_SQL, [assetId]);
  await syncPropertyAsset(assetId);
}

// Only these tables hold rows that point at a property; the name never comes from outside.
const LINK_TABLES = {
  assets: {
    read: "SELECT data FROM assets WHERE id = ?",
    write: "UPDATE assets SET data = ? WHERE id = ?",
    linked: `SELECT id, data FROM assets WHERE type = 'loan' AND ${LINKED}`,
  },
  income: {
    read: "SELECT data FROM income WHERE id = ?",
    write: "UPDATE income SET data = ? WHERE id = ?",
    linked: `SELECT id, data FROM income WHERE ${LINKED}`,
  },
} as const;

export type LinkTable = keyof typeof LINK_TABLES;

const linkSql = (table: LinkTable) => {
  if (!Object.prototype.hasOwnProperty.call(LINK_TABLES, table)) throw new Error(`Rows of ${String(table)} can't be linked to a property`);
  return LINK_TABLES[table];
};

const withLink = (data: Record<string, unknown>, propertyId: number | null) => {
  const next = { ...data };
  if (propertyId === null) delete next.property_id;
  else next.property_id = propertyId;
  return next;
};

/** Links a loan (`assets`) or a rent row (`income`) to a property, or unlinks it with null. */
export async function linkProperty(table: LinkTable, id: number, propertyId: number | null): Promise<void> {
  const sql = linkSql(table);
  const row = await dbQueryOne<{ data: unknown }>(sql.read, [id]);
  if (!row) return;
  await dbExecute(sql.write, [JSON.stringify(withLink(readJsonObject(row.data), propertyId)), id]);
}

/** Deletes a property in one go: its linked loans and rent stay, unlinked; its entries and valuations go with it. */
export async function deleteProperty(assetId: number): Promise<void> {
  const statements: Statement[] = [];
  for (const table of Object.keys(LINK_TABLES) as LinkTable[]) {
    const sql = LINK_TABLES[table];
    for (const row of await dbQuery<{ id: number; data: unknown }>(sql.linked)) {
      const data = readJsonObject(row.data);
      if (linkedTo(data) === assetId) statements.push({ sql: sql.write, params: [JSON.stringify(withLink(data, null)), row.id] });
    }
  }
  statements.push({ sql: "DELETE FROM assets WHERE id=?", params: [assetId] });
  await dbBatch(statements);
}

// The asset a batch has just inserted: rowids grow, and the batch holds the database throughout.
const NEW_ASSET_ID = "(SELECT max(id) FROM assets)";

/**
 * Saves a property not yet kept in its ledger and starts the ledger, in one
 * batch: the asset without its stamp duty, a purchase entry, a stamp-duty
 * entry when there is one and a valuation when a value was given, with the
 * asset's data already derived from them. Resolves with the asset's id.
 */
export async function saveNewPropertyLedger(asset: AssetInput, today: string = todayIso()): Promise<number> {
  const { stamp_duty: stampDuty, ...data } = asset.data ?? {};
  const price = numOf(data.purchase_price);
  const bought = typeof data.purchase_date === "string" ? data.purchase_date : "";
  const stamp = numOf(stampDuty);
  const value = numOf(data.current_value);
  const valuedOn = (typeof data.valued_on === "string" && data.valued_on) || today;

  const entries: Array<{ kind: string; amount: number }> = [];
  if (bought && price > 0) entries.push({ kind: "purchase", amount: price });
  if (bought && stamp > 0) entries.push({ kind: "stamp_registration", amount: stamp });
  const values: PropertyValueRow[] = value > 0 ? [{ asset_id: 0, date: valuedOn, value, source: "Own estimate" }] : [];
  const derived = derivePropertyData(
    data,
    entries.map((e, i) => ({ id: i, asset_id: 0, date: bought, kind: e.kind, amount: e.amount, frequency: null, end_date: null, note: null, data: { changes: [], overrides: {} } })),
    values,
    today,
  );

  const row: AssetInput = { ...asset, data: derived.data, is_closed: derived.isClosed };
  const idSql = asset.id ? "?" : NEW_ASSET_ID;
  const idParams = asset.id ? [asset.id] : [];
  const statements: Statement[] = [
    asset.id ? { sql: ASSET_UPDATE_SQL, params: [...assetParams(row), asset.id] } : { sql: ASSET_INSERT_SQL, params: assetParams(row) },
    ...entries.map((e) => ({
      sql: `INSERT INTO property_entries(asset_id, date, kind, amount, data) VALUES (${idSql}, ?, ?, ?, '{}')`,
      params: [...idParams, bought, e.kind, e.amount],
    })),
    ...values.map((v) => ({
      sql: `INSERT OR REPLACE INTO property_values(asset_id, date, value, source) VALUES (${idSql}, ?, ?, ?)`,
      params: [...idParams, v.date, v.value, v.source],
    })),
  ];
  const results = await dbBatch(statements);
  return asset.id ? Number(asset.id) : results[0].last_insert_id;
}
