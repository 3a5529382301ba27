/**
 * Test doubles of the desktop window: a fake `window.__BRISVALE_IPC__`
 * that answers named commands from handlers and records every call, and
 * an SQL bridge over a real SQLite made from the project's own schema
 * scripts, so a typo in a page statement fails a test.
 */
import Database from "better-sqlite3";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";

export type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  calls: Array<{ cmd: string; args: Record<string, unknown> }>;
  handlers: Record<string, Handler>;
  /** Commands called so far, by name. */
  called(cmd: string): Array<Record<string, unknown>>;
  remove(): void;
}

/** Installs a fake window bridge; an unknown command rejects like the real shell. */
export function installFakeShell(handlers: Record<string, Handler> = {}): FakeShell {
  const shell: FakeShell = {
    calls: [],
    handlers,
    called: (cmd) => shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    remove: () => {
      delete window.__BRISVALE_IPC__;
    },
  };
  window.__BRISVALE_IPC__ = {
    invoke: async (cmd, args = {}) => {
      // The wire carries JSON: what the page sends must survive it.
      const sent = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
      shell.calls.push({ cmd, args: sent });
      const h = shell.handlers[cmd];
      if (!h) throw `unknown command ${cmd}`;
      try {
        return JSON.parse(JSON.stringify((await h(sent)) ?? null));
      } catch (e) {
        throw typeof e === "string" ? e : e instanceof Error ? e.message : e;
      }
    },
  };
  return shell;
}

export const MIGRATIONS_DIR = resolve(__dirname, "../../../migrations");

export function migrationFiles(): string[] {
  if (!existsSync(MIGRATIONS_DIR)) return [];
  return readdirSync(MIGRATIONS_DIR)
    .filter((f) => f.endsWith(".sql"))
    .sort();
}

/** True when the ledger's schema scripts are present to test SQL against. */
export const haveSchema = migrationFiles().length > 0;

/** A fresh ledger database in memory, migrated by the schema scripts in name order. */
export function openLedger(): Database.Database {
  const db = new Database(":memory:");
  db.pragma("foreign_keys = ON");
  for (const f of migrationFiles()) db.exec(readFileSync(join(MIGRATIONS_DIR, f), "utf8"));
  return db;
}

// JSON values bound the way the native bridge binds them.
function bindValue(v: unknown): unknown {
  if (v === null || v === undefined) return null;
  if (typeof v === "boolean") return v ? 1n : 0n;
  if (typeof v === "number") return Number.isSafeInteger(v) ? BigInt(v) : v;
  if (typeof v === "string") return v;
  return JSON.stringify(v);
}

const bindAll = (params: unknown) => (Array.isArray(params) ? params.map(bindValue) : []);

/** The native text for a write naming an opening of the ledger that is not the open one. */
export const OTHER_LEDGER = "Not saved: this was started while a different ledger was open.";

/**
 * The SQL bridge commands over one database, and the vault status that names
 * the open ledger; `locked` makes them fail as a closed vault does, and a
 * write naming another `ledger` than the state's is refused as the native
 * side refuses it.
 */
export function sqlHandlers(db: Database.Database, state: { locked: boolean; ledger?: string } = { locked: false }): Record<string, Handler> {
  const open = () => state.ledger ?? "ledger-1";
  const guard = (args: Record<string, unknown> = {}) => {
    if (state.locked) throw "locked";
    if (typeof args.ledger === "string" && args.ledger !== open()) throw OTHER_LEDGER;
  };
  const execute = (sql: string, params: unknown) => {
    const stmt = db.prepare(sql);
    if (stmt.reader) throw "Execute returned results - did you mean to call query?";
    const r = stmt.run(...bindAll(params));
    return { changes: r.changes, last_insert_id: Number(r.lastInsertRowid) };
  };
  return {
    vault_status: () => ({ exists: true, unlocked: !state.locked, data_dir: "/ledger", ledger: state.locked ? null : open() }),
    db_query: ({ sql, params }) => {
      guard();
      const stmt = db.prepare(String(sql));
      if (!stmt.reader) {
        stmt.run(...bindAll(params));
        return [];
      }
      return stmt.all(...bindAll(params));
    },
    db_execute: (args) => {
      guard(args);
      return execute(String(args.sql), args.params);
    },
    db_batch: (args) => {
      guard(args);
      const { statements } = args;
      const list = statements as Array<{ sql: string; params?: unknown }>;
      return db.transaction(() => list.map((s) => execute(s.sql, s.params)))();
    },
  };
}

/** A fresh ledger behind a fake shell for each test of the calling suite. */
export function withLedger(): { readonly db: Database.Database; readonly shell: FakeShell } {
  const ledger = {} as { db: Database.Database; shell: FakeShell };
  beforeEach(() => {
    ledger.db = openLedger();
    ledger.shell = installFakeShell(sqlHandlers(ledger.db));
  });
  afterEach(() => {
    ledger.shell.remove();
    ledger.db.close();
  });
  return ledger;
}
