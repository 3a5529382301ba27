/**
 * Data access over the SQL bridge and the settings table. Pages never send
 * SQL themselves: they use these helpers through data/ and the settings
 * functions here. While the vault is locked every call fails with "locked".
 */
import type { ExecResult } from "./api";
import type { Json } from "./ipc";
import { invoke } from "./ipc";

export type Row = Record<string, Json>;
export type Param = Json | undefined;

/** One statement of a batch; a missing `params` is sent as []. */
export interface Statement {
  sql: string;
  params?: Param[];
}

/**
 * The opening of the ledger that a piece of work began on. Each unlock
 * (create, recovery) opens the ledger afresh under a new identity; a write
 * that names one is refused by the native side once any other is open, so
 * work begun before a lock, restore, reset or start-over never writes into
 * the ledger that is open after it.
 */
export interface LedgerRef {
  readonly ledger: string;
}

// Names no opening: writes naming it fail ("locked", or refused once a ledger opens).
const NO_LEDGER = "none";

/** The opening that is open now; background work takes it as it starts and hands it to each of its writes. */
export async function openLedger(): Promise<LedgerRef> {
  const status = await invoke<{ ledger?: string | null }>("vault_status");
  return { ledger: typeof status.ledger === "string" ? status.ledger : NO_LEDGER };
}

/** The `ledger` argument of a write, when the work names its ledger. */
export const onLedger = (on?: LedgerRef): { ledger?: string } => (on ? { ledger: on.ledger } : {});

// A missing optional field travels as null, never as a dropped array slot.
const bind = (params: Param[]) => params.map((p) => (p === undefined ? null : p));

export function dbQuery<T = Row>(sql: string, params: Param[] = []): Promise<T[]> {
  return invoke<T[]>("db_query", { sql, params: bind(params) });
}

export async function dbQueryOne<T = Row>(sql: string, params: Param[] = []): Promise<T | null> {
  const rows = await dbQuery<T>(sql, params);
  return rows.length > 0 ? rows[0] : null;
}

/** What one write changed: its statements, or the tables a native command wrote. */
export type DbWrite = { statements: Statement[] } | { tables: string[] };
type WriteListener = (write: DbWrite) => void;
const writeListeners = new Set<WriteListener>();

/**
 * Calls `listener` with every write once it has ended: what was cached from
 * what it wrote may be out of date. Gives the function that stops listening.
 */
export function onDbWrite(listener: WriteListener): () => void {
  writeListeners.add(listener);
  return () => writeListeners.delete(listener);
}

/** Tells the listeners that a native command (not a statement sent from here) wrote these tables. */
export function tablesWritten(tables: string[]): void {
  if (!tables.length) return;
  for (const l of writeListeners) l({ tables });
}

// A plain insert, update or delete reports how many rows it changed; one that
// changed none (an upsert that found nothing to do, a delete of nothing) leaves
// every table as it was. Anything else may change what it likes.
const ROW_WRITE = /^\s*(?:insert|update|delete|replace)\b/i;

function changedNothing(sql: string, result: ExecResult | undefined): boolean {
  return ROW_WRITE.test(sql) && result?.changes === 0;
}

function tell(statements: Statement[]) {
  if (!statements.length) return;
  for (const l of writeListeners) l({ statements });
}

// A write that failed on the way back (a lost reply) may still have changed
// rows, so listeners hear of failures too, of every statement.
async function written<T extends ExecResult | ExecResult[]>(statements: Statement[], write: Promise<T>): Promise<T> {
  let result: T;
  try {
    result = await write;
  } catch (e) {
    tell(statements);
    throw e;
  }
  const results: ExecResult[] = Array.isArray(result) ? result : [result];
  tell(statements.filter((s, i) => !changedNothing(s.sql, results[i])));
  return result;
}

/** Runs one statement; with `on`, only in that opening of the ledger. */
export function dbExecute(sql: string, params: Param[] = [], on?: LedgerRef): Promise<ExecResult> {
  return written([{ sql, params }], invoke<ExecResult>("db_execute", { sql, params: bind(params), ...onLedger(on) }));
}

/** Runs every statement in one transaction: all of them or none; with `on`, only in that opening of the ledger. */
export function dbBatch(statements: Statement[], on?: LedgerRef): Promise<ExecResult[]> {
  return written(
    statements,
    invoke<ExecResult[]>("db_batch", {
      statements: statements.map((s) => ({ sql: s.sql, params: bind(s.params ?? []) })),
      ...onLedger(on),
    }),
  );
}

export const SETTING_READ_SQL = "SELECT value FROM settings WHERE key = ?";
export const SETTING_WRITE_SQL =
  "INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

/** A setting's value; null when never written or cleared. "" is a value. */
export async function getSetting(key: string): Promise<string | null> {
  const row = await dbQueryOne<{ value: string | null }>(SETTING_READ_SQL, [key]);
  return row?.value ?? null;
}

/** Writes a setting; null clears it. With `on`, only in that opening of the ledger. */
export function setSetting(key: string, value: string | null, on?: LedgerRef): Promise<ExecResult> {
  return dbExecute(SETTING_WRITE_SQL, [key, value], on);
}

// A key with no value is left out.
function settingsOf(rows: ReadonlyArray<{ key: string; value: string | null }>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const r of rows) if (r.value !== null) out[r.key] = r.value;
  return out;
}

/** Every setting that holds a value, as one object. */
export async function getAllSettings(): Promise<Record<string, string>> {
  return settingsOf(await dbQuery<{ key: string; value: string | null }>("SELECT key, value FROM settings"));
}

/** These settings, those that hold a value, as one object. */
export async function getSettings(keys: readonly string[]): Promise<Record<string, string>> {
  if (!keys.length) return {};
  const marks = keys.map(() => "?").join(", ");
  return settingsOf(await dbQuery<{ key: string; value: string | null }>(`SELECT key, value FROM settings WHERE key IN (${marks})`, [...keys]));
}
