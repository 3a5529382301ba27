/**
 * Figures worked out from the whole ledger, kept in it so that a start, a
 * reload or an unlock can draw them before the ledger is read again. A kept
 * value holds while the ledger's change count is what it was when the value
 * was worked out: every write of a row a figure may read moves the count
 * (the schema's triggers), and the count of each ledger starts at a random
 * value, so a value kept in one ledger is never taken for another's.
 *
 * The key a caller passes names everything else its figures depend on
 * (today's date, the member view, the basis) and is joined here with the
 * build of the page, so figures worked out by another build are never shown.
 */
import { dbExecute, dbQueryOne, openLedger, type LedgerRef } from "@/bridge/db";

/** This build of the page: its sources' hash, defined by the page build. */
export const PAGE_BUILD: string = String(import.meta.env.PAGE_BUILD ?? "dev");

/** The table kept figures live in; writing it changes no figure. */
export const KEPT_FIGURES_TABLE = "kept_figures";

const CHANGES_SQL = "SELECT n FROM ledger_changes WHERE id = 1";

// The count is compared in the same statement, so a value read is never one kept before a change.
const READ_SQL =
  "SELECT k.value FROM kept_figures k JOIN ledger_changes c ON c.id = 1 AND c.n = k.changes WHERE k.name = ? AND k.key = ?";

// Written only while the ledger stands at the count the value was worked out at, and only when
// it differs from what is kept (a write of the same value changes no row, and tells nobody).
const KEEP_SQL =
  "INSERT INTO kept_figures(name, key, changes, value) SELECT ?, ?, n, ? FROM ledger_changes WHERE id = 1 AND n = ? " +
  "ON CONFLICT(name) DO UPDATE SET key = excluded.key, changes = excluded.changes, value = excluded.value " +
  "WHERE kept_figures.key IS NOT excluded.key OR kept_figures.changes IS NOT excluded.changes OR kept_figures.value IS NOT excluded.value";

const fullKey = (key: string) => `${PAGE_BUILD}|${key}`;

// The opening of the ledger each recent count was read on: a keep names it, and the native side
// refuses it once that opening is closed (a lock, a restore, a reset), whatever is open then.
const readOn = new Map<number, LedgerRef>();
const READINGS_KEPT = 32;

/** The ledger's change count now: read it BEFORE the rows a figure is worked out from. */
export async function ledgerChanges(): Promise<number> {
  // Asked together, so the rows read after the count wait for one reply only: an opening is closed
  // only by a lock, and the next opens only once a password is typed, never between the two.
  const [on, row] = await Promise.all([openLedger(), dbQueryOne<{ n: number }>(CHANGES_SQL)]);
  if (!row) throw new Error("The ledger has no change count.");
  const n = Number(row.n);
  readOn.delete(n);
  readOn.set(n, on);
  if (readOn.size > READINGS_KEPT) readOn.delete(readOn.keys().next().value!);
  return n;
}

/** The value kept under `name` for `key`, when the ledger has not changed since it was kept; else undefined. */
export async function readKept<T>(name: string, key: string): Promise<T | undefined> {
  try {
    const row = await dbQueryOne<{ value: string }>(READ_SQL, [name, fullKey(key)]);
    return row ? (JSON.parse(row.value) as T) : undefined;
  } catch {
    // Kept figures are a shortcut: without them the screen waits for the live ones.
    return undefined;
  }
}

/**
 * Keeps `value` (plain JSON) under `name` for `key`, worked out from the ledger as it stood at `changes`.
 * Never throws (a failed keep only costs the next start its shortcut); never writes into another ledger than
 * the one `changes` was read from (a lock or a ledger swap in between: nothing is written).
 */
export async function keepFigures(name: string, key: string, changes: number, value: unknown): Promise<void> {
  const on = readOn.get(changes);
  if (!on) return;
  try {
    const text = JSON.stringify(value);
    if (text === undefined) return;
    await dbExecute(KEEP_SQL, [name, fullKey(key), text, changes], on);
  } catch {
    // Locked, or the ledger went away: the figures are worked out again next time.
  }
}
