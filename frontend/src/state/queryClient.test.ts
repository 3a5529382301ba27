import { dbBatch, dbExecute, SETTING_WRITE_SQL, tablesWritten } from "@/bridge";
import { haveSchema, installFakeShell, openLedger, type FakeShell } from "@/test/fakeShell";
import { createQueryClient, DEPENDENT_TABLES, statementTables, writtenTables } from "@/state/queryClient";
import { benchmarkSeries } from "@/data/whatIf";
import { keptFromLedger } from "@/engines/ledgerCaches";

describe("tables a write changes", () => {
  it.each([
    ["INSERT INTO transactions(instrument_id) VALUES (?)", ["transactions"]],
    ["insert or replace into snapshots(date) values (?)", ["snapshots"]],
    ["INSERT OR IGNORE INTO transactions(a) VALUES (?)", ["transactions"]],
    ["REPLACE INTO prices(a) VALUES (?)", ["prices"]],
    ["UPDATE sips SET generated_through=? WHERE id=?", ["sips"]],
    ["UPDATE OR ABORT notes SET body=?", ["notes"]],
    ['DELETE FROM "property_values" WHERE asset_id=?', ["property_values"]],
    ["INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", ["settings"]],
    // A deleted asset takes its property ledger and unlinks its documents.
    ["DELETE FROM assets WHERE id=?", ["assets", "property_entries", "property_values", "documents"]],
    // A member reaches everything of theirs, the property rows of their assets too.
    ["DELETE FROM members WHERE id=?", ["members", "transactions", "assets", "documents", "folios", "income", "sips", "property_entries", "property_values"]],
    ["SELECT * FROM members", []],
    ["PRAGMA user_version = 3", null],
    ["VACUUM", null],
  ])("%s", (sql, tables) => {
    const got = writtenTables(sql);
    if (tables === null) expect(got).toBeNull();
    else expect([...got!].sort()).toEqual([...tables].sort());
  });
});

describe("settings kept apart from the ledger", () => {
  it.each([
    ["the refresh time", SETTING_WRITE_SQL, ["prices_updated_at", "x"], ["price_status"]],
    ["the refresh's failures", SETTING_WRITE_SQL, ["prices_refresh_failed", "{}"], ["price_status"]],
    ["the market strip, replaced", "INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)", ["market_indicators", "{}"], ["price_status"]],
    ["a job's last run", SETTING_WRITE_SQL, ["amfi_synced_at", "x"], ["job_runs"]],
    ["a job's last run, deleted", "DELETE FROM settings WHERE key = ?", ["dividends_synced_at"], ["job_runs"]],
    ["any other setting", SETTING_WRITE_SQL, ["family_name", "x"], ["settings"]],
    ["gold, which the model values", SETTING_WRITE_SQL, ["gold_usd_oz", "1"], ["settings"]],
    // The key is not the first parameter, or more than one row is written: counted as the settings.
    ["an update by key", "UPDATE settings SET value = ? WHERE key = ?", ["prices_updated_at", "prices_updated_at"], ["settings"]],
    ["two rows at once", "INSERT INTO settings(key, value) VALUES (?, ?), (?, ?)", ["prices_updated_at", "x", "family_name", "y"], ["settings"]],
    ["a delete of more than the key", "DELETE FROM settings WHERE key = ? OR key LIKE 'quote_scale_%'", ["market_indicators"], ["settings"]],
  ])("%s", (_what, sql, params, tables) => {
    expect(statementTables({ sql, params })).toEqual(tables);
  });
});

describe.skipIf(!haveSchema)("tables a delete reaches", () => {
  it("lists every foreign key that cascades or unlinks in the schema", () => {
    const db = openLedger();
    const tables = (db.prepare("SELECT name FROM sqlite_master WHERE type = 'table'").all() as { name: string }[]).map((t) => t.name);
    const reached: Record<string, string[]> = {};
    for (const child of tables) {
      for (const fk of db.prepare(`PRAGMA foreign_key_list(${child})`).all() as { table: string; on_delete: string }[]) {
        if (fk.on_delete === "CASCADE" || fk.on_delete === "SET NULL") (reached[fk.table] ??= []).push(child);
      }
    }
    db.close();
    const sorted = (m: Readonly<Record<string, readonly string[]>>) =>
      Object.fromEntries(Object.entries(m).map(([k, v]) => [k, [...new Set(v)].sort()]));
    expect(sorted(DEPENDENT_TABLES)).toEqual(sorted(reached));
  });
});

describe("invalidation on writes through the bridge", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell({ db_execute: () => ({ changes: 1, last_insert_id: 1 }), db_batch: () => [], });
  });
  afterEach(() => shell.remove());

  function seeded() {
    const client = createQueryClient();
    const put = (key: string, tables?: string[]) => {
      client.getQueryCache().build(client, { queryKey: [key], meta: tables && { tables } });
      client.setQueryData([key], 1);
    };
    put("ledger", ["transactions", "assets"]);
    put("history", ["history", "property_values"]);
    put("untagged");
    const stale = () =>
      ["ledger", "history", "untagged"].filter((k) => client.getQueryState([k])?.isInvalidated);
    return { client, stale };
  }

  it.each([
    ["a write to one of its tables", ["UPDATE transactions SET note=? WHERE id=?"], ["ledger"]],
    ["a delete that cascades into its tables", ["DELETE FROM assets WHERE id=?"], ["ledger", "history"]],
    ["a batch over several tables", ["INSERT INTO history(key) VALUES (?)", "DELETE FROM transactions WHERE id=?"], ["ledger", "history"]],
    ["a write to a table it was not read from", ["INSERT OR REPLACE INTO snapshots(date) VALUES (?)"], []],
    ["a statement whose tables cannot be told", ["PRAGMA foreign_keys = ON"], ["ledger", "history"]],
  ])("%s marks stale what was read from it", async (_what, sqls, stale) => {
    const cache = seeded();
    if (sqls.length === 1) await dbExecute(sqls[0]);
    else await dbBatch(sqls.map((sql) => ({ sql })));
    expect(cache.stale()).toEqual(stale);
  });

  it("leaves the ledger alone when only the price refresh's status is written, and marks that stale", async () => {
    const client = createQueryClient();
    for (const [key, tables] of [["ledger", ["settings", "prices"]], ["status", ["settings", "price_status"]]] as const) {
      client.getQueryCache().build(client, { queryKey: [key], meta: { tables: [...tables] } });
      client.setQueryData([key], 1);
    }
    const stale = () => ["ledger", "status"].filter((k) => client.getQueryState([k])?.isInvalidated);
    await dbBatch([{ sql: SETTING_WRITE_SQL, params: ["prices_updated_at", "2026-12-17T10:00:00.000Z"] }, { sql: SETTING_WRITE_SQL, params: ["market_indicators", "{}"] }]);
    expect(stale()).toEqual(["status"]);
    await dbExecute(SETTING_WRITE_SQL, ["family_name", "Rao"]);
    expect(stale()).toEqual(["ledger", "status"]);
  });

  it("marks stale what a native command says it wrote", () => {
    const cache = seeded();
    tablesWritten(["history"]);
    expect(cache.stale()).toEqual(["history"]);
  });

  it("marks them stale when the write fails too", async () => {
    const cache = seeded();
    shell.handlers.db_execute = () => {
      throw "disk I/O error";
    };
    await expect(dbExecute("DELETE FROM transactions WHERE id=?", [1])).rejects.toBe("disk I/O error");
    expect(cache.stale()).toEqual(["ledger"]);
  });
});

describe("emptying the cache, as the lock does", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell({ market_mf_history: () => [{ date: "2026-01-01", nav: "10" }] });
  });
  afterEach(() => shell.remove());

  it("also forgets what modules kept of the ledger, and nothing before", async () => {
    const client = createQueryClient();
    const forget = vi.fn();
    keptFromLedger(forget);
    const fund = { kind: "mf", code: "120503", label: "" } as const;
    await benchmarkSeries(fund);
    await benchmarkSeries(fund);
    expect(shell.called("market_mf_history")).toHaveLength(1);
    expect(forget).not.toHaveBeenCalled();

    client.clear();
    expect(forget).toHaveBeenCalledTimes(1);
    // The series of the family's funds tell what it holds: asked again after an unlock.
    expect(await benchmarkSeries(fund)).toEqual([{ date: "2026-01-01", value: 10 }]);
    expect(shell.called("market_mf_history")).toHaveLength(2);
  });
});
