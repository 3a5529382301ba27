import { QueryClient, type Query } from "@tanstack/react-query";
import { onDbWrite, type DbWrite, type Statement } from "@/bridge/db";
import { forgetLedgerCaches } from "@/engines/ledgerCaches";
import { KEPT_FIGURES_TABLE } from "@/data/keptFigures";

/**
 * Tables whose rows go with a row of the key's table: a delete there deletes
 * or unlinks them too (the schema's ON DELETE CASCADE / SET NULL).
 */
export const DEPENDENT_TABLES: Readonly<Record<string, readonly string[]>> = {
  members: ["transactions", "assets", "documents", "folios", "income", "sips"],
  instruments: ["transactions", "prices", "sips"],
  assets: ["property_entries", "property_values", "documents"],
};

// An upsert's "DO UPDATE SET" names no table.
const WRITE_TARGET = /\b(?:insert(?:\s+or\s+\w+)?\s+into|replace\s+into|(?<!\bdo\s+)update(?:\s+or\s+\w+)?|delete\s+from)\s+["`[]?(\w+)/gi;
const READ_ONLY = /^\s*(?:select|with\s+\w+\s+as\s*\(\s*select)\b/i;

/**
 * The tables one write statement changes, with the tables a delete reaches
 * through the schema's foreign keys; null when the statement does not say
 * (a statement that names no table, or one that is not a plain write).
 */
export function writtenTables(sql: string): string[] | null {
  const out = new Set<string>();
  for (const m of sql.matchAll(WRITE_TARGET)) {
    const reached = [m[1].toLowerCase()];
    while (reached.length) {
      const table = reached.pop()!;
      if (out.has(table)) continue;
      out.add(table);
      reached.push(...(DEPENDENT_TABLES[table] ?? []));
    }
  }
  if (out.size) return [...out];
  return READ_ONLY.test(sql) ? [] : null;
}

/** Where the price refresh's record of itself is kept: when it last delivered, what failed, the market strip. */
export const PRICE_STATUS_TABLE = "price_status";

/**
 * Settings that no figure is built from, each counted as a table of its own:
 * a background job writes them on every run, and the whole ledger read again
 * and every figure built again after each run would keep the window busy for
 * nothing. The price refresh's status is shown beside the figures, read on its own.
 */
const SETTINGS_APART: Readonly<Record<string, string>> = {
  prices_updated_at: PRICE_STATUS_TABLE,
  prices_refresh_failed: PRICE_STATUS_TABLE,
  market_indicators: PRICE_STATUS_TABLE,
  amfi_synced_at: "job_runs",
  dividends_synced_at: "job_runs",
  nse_lists_checked_at: "job_runs",
};

/** The keys kept under one of those tables. */
export const settingsKeptUnder = (table: string): string[] => Object.keys(SETTINGS_APART).filter((k) => SETTINGS_APART[k] === table);

// A write of one setting named by its first parameter: the upsert, a replace, a delete.
const ONE_SETTING =
  /^\s*(?:insert(?:\s+or\s+replace)?\s+into\s+settings\s*\(\s*key\s*,\s*value\s*\)\s*values\s*\(\s*\?\s*,\s*\?\s*\)(?:\s+on\s+conflict\s*\(\s*key\s*\)\s+do\s+update\s+set\s+value\s*=\s*excluded\.value)?|delete\s+from\s+settings\s+where\s+key\s*=\s*\?)\s*;?\s*$/i;

/** The tables one statement changes, as `writtenTables`, with the settings kept apart counted under their own tables. */
export function statementTables(statement: Statement): string[] | null {
  const key = statement.params?.[0];
  if (typeof key === "string" && Object.hasOwn(SETTINGS_APART, key) && ONE_SETTING.test(statement.sql)) return [SETTINGS_APART[key]];
  return writtenTables(statement.sql);
}

/** The tables one write changes; null when any of its statements does not say. */
export function tablesOfWrite(write: DbWrite): Set<string> | null {
  if ("tables" in write) return new Set(write.tables);
  const tables = new Set<string>();
  for (const s of write.statements) {
    const t = statementTables(s);
    if (t === null) return null;
    for (const x of t) tables.add(x);
  }
  return tables;
}

/**
 * For queries that name their tables: fresh and in memory until a write touches
 * those tables (locking clears the whole cache).
 */
export const KEPT_UNTIL_WRITTEN = { staleTime: Infinity, gcTime: Infinity } as const;

/** The tables a cached query was built from, when it says (its `meta.tables`). */
function queryTables(q: Query): readonly string[] | null {
  const t = q.meta?.tables;
  return Array.isArray(t) ? (t as string[]) : null;
}

const builtFrom = (tables: readonly string[] | null) => {
  const hit = tables && new Set(tables);
  return (q: Query) => {
    const own = queryTables(q);
    return own !== null && (hit === null || own.some((t) => hit.has(t)));
  };
};

/**
 * Marks stale every cached query built from one of these tables (null: from
 * any table), so nothing reads them as current; the mounted ones load again
 * with `refetch`. Queries that do not name their tables are left to the
 * invalidation the pages do after their writes.
 */
export function invalidateTables(client: QueryClient, tables: readonly string[] | null, refetch = true): Promise<void> {
  if (tables && !tables.length) return Promise.resolve();
  return client.invalidateQueries({ predicate: builtFrom(tables), refetchType: refetch ? "active" : "none" });
}

/**
 * How long writes must pause before the screens showing what they touched load
 * again: a background job writes table by table (the history, one holding at a
 * time), and a screen rebuilt after each of those writes would keep the window
 * busy for the whole job.
 */
export const WRITES_SETTLE_MS = 400;

/**
 * The page's one data cache: no refetch on focus, no retries, fresh for 30 s.
 * Queries that name their tables (the shared ledger and what is built from it,
 * see `KEPT_UNTIL_WRITTEN`) are marked stale when a write through the bridge
 * touches one of those tables. Clearing it (the lock does) also empties the
 * caches modules keep of what they worked out from the ledger.
 */
export function createQueryClient(): QueryClient {
  const client = new QueryClient({
    defaultOptions: {
      queries: { refetchOnWindowFocus: false, retry: false, staleTime: 30_000 },
    },
  });
  // Tables written since the screens last loaded again (null: any table).
  let touched: Set<string> | null = new Set();
  let settle: ReturnType<typeof setTimeout> | undefined;
  // Once the page that used it is gone (a test's screen unmounted), no settle timer is left
  // to fire after it; a provider that mounts it again takes it back into use.
  let inUse = true;
  onDbWrite((write) => {
    const tables = tablesOfWrite(write);
    // Keeping figures changes nothing they are worked out from: no screen loads again, nor waits longer.
    tables?.delete(KEPT_FIGURES_TABLE);
    if (tables && !tables.size) return;
    void invalidateTables(client, tables && [...tables], false);
    if (tables === null || touched === null) touched = null;
    else for (const t of tables) touched.add(t);
    clearTimeout(settle);
    if (!inUse) return;
    settle = setTimeout(() => {
      const tables = touched;
      touched = new Set();
      void client.refetchQueries({ predicate: builtFrom(tables && [...tables]), type: "active" });
    }, WRITES_SETTLE_MS);
  });
  const clear = client.clear.bind(client);
  client.clear = () => {
    clearTimeout(settle);
    touched = new Set();
    clear();
    forgetLedgerCaches();
  };
  const mount = client.mount.bind(client);
  const unmount = client.unmount.bind(client);
  client.mount = () => {
    inUse = true;
    mount();
  };
  client.unmount = () => {
    inUse = false;
    clearTimeout(settle);
    unmount();
  };
  return client;
}
