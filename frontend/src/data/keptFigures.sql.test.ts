import type Database from "better-sqlite3";
import { QueryObserver } from "@tanstack/react-query";
import { dbExecute, onDbWrite, SETTING_WRITE_SQL } from "@/bridge/db";
import { createQueryClient, WRITES_SETTLE_MS } from "@/state/queryClient";
import { todayIso } from "@/engines/dates";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { keepFigures, ledgerChanges, readKept } from "./keptFigures";

// Tables no figure is worked out from: the count itself, what it keeps, and the backups' own count.
const NOT_COUNTED = ["backup_state", "kept_figures", "ledger_changes"];

describe.skipIf(!haveSchema)("the ledger's change count", () => {
  // One ledger for the whole table below: each row writes on what the rows above it left.
  let db: Database.Database;
  beforeAll(() => {
    db = openLedger();
  });
  afterAll(() => db.close());
  const count = () => (db.prepare("SELECT n FROM ledger_changes").get() as { n: number }).n;

  it("is moved by inserts, updates and deletes of every table but those that are no figure's", () => {
    const tables = (db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name").all() as Array<{ name: string }>).map((r) => r.name);
    const triggers = new Set(
      (db.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%UPDATE ledger_changes SET n = n + 1%'").all() as Array<{ name: string }>).map((r) => r.name),
    );
    const missing = tables
      .filter((t) => !NOT_COUNTED.includes(t))
      .flatMap((t) => ["insert", "update", "delete"].map((e) => `changes_${t}_${e}`))
      .filter((name) => !triggers.has(name));
    expect(missing).toEqual([]);
    expect(tables).toEqual(expect.arrayContaining(NOT_COUNTED));
    for (const t of NOT_COUNTED) expect([...triggers].filter((name) => name.startsWith(`changes_${t}_`))).toEqual([]);
  });

  it("starts each ledger at its own value", () => {
    const other = openLedger();
    try {
      expect((other.prepare("SELECT n FROM ledger_changes").get() as { n: number }).n).not.toBe(count());
    } finally {
      other.close();
    }
  });

  // In order on one ledger: how far each write moves the count.
  it.each<[string, string, number]>([
    ["a member", "INSERT INTO members (id, name) VALUES (1, 'Asha'), (2, 'Ravi')", 2],
    ["a holding", "INSERT INTO instruments (id, kind, name) VALUES (1, 'mf', 'Fund')", 1],
    ["transactions", "INSERT INTO transactions (instrument_id, member_id, date, type) VALUES (1, 1, '2024-01-01', 'buy'), (1, 2, '2024-02-01', 'buy')", 2],
    ["a transaction edited", "UPDATE transactions SET note = 'x' WHERE member_id = 2", 1],
    ["a price", "INSERT INTO prices (instrument_id, date, close) VALUES (1, '2024-01-01', 10)", 1],
    ["an exchange rate", "INSERT INTO fx_rates (currency, date, rate_to_inr) VALUES ('USD', '2024-01-01', 83)", 1],
    ["the scheme list", "INSERT INTO mf_schemes (code, name) VALUES ('100', 'Fund')", 1],
    ["a snapshot of a past day", "INSERT INTO snapshots (date, assets, liabilities, invested) VALUES ('2024-01-01', 1, 0, 1)", 1],
    // Read by no figure before tomorrow, when figures kept today no longer hold.
    ["today's snapshots", `INSERT OR REPLACE INTO snapshots (date, member_id, assets, liabilities, invested) VALUES ('${todayIso()}', 0, 1, 0, 1), ('${todayIso()}', 0, 2, 0, 1)`, 0],
    ["today's snapshots deleted", `DELETE FROM snapshots WHERE date = '${todayIso()}'`, 0],
    ["a snapshot moved to today", `UPDATE snapshots SET date = '${todayIso()}' WHERE date = '2024-01-01'`, 1],
    ["history", "INSERT INTO history (key, date, value) VALUES ('i:1', '2024-01-31', 10), ('i:1', '2024-02-29', 11)", 2],
    ["history replaced", "INSERT OR REPLACE INTO history (key, date, value) VALUES ('i:1', '2024-01-31', 12)", 1],
    ["an asset", "INSERT INTO assets (id, member_id, type, name) VALUES (1, 1, 'real_estate', 'Flat')", 1],
    ["a property's ledger", "INSERT INTO property_entries (asset_id, date, kind, amount) VALUES (1, '2024-01-01', 'purchase', 1)", 1],
    ["a property's value", "INSERT INTO property_values (asset_id, date, value) VALUES (1, '2024-01-01', 2)", 1],
    ["income", "INSERT INTO income (member_id, kind, name, amount, start) VALUES (1, 'rent', 'Flat', 1, '2024-01-01')", 1],
    ["a SIP", "INSERT INTO sips (instrument_id, member_id, amount, day, start) VALUES (1, 1, 500, 5, '2024-01-05')", 1],
    ["a folio", "INSERT INTO folios (folio, isin, member_id) VALUES ('F1', 'INE1', 1)", 1],
    ["a setting a figure reads", "INSERT INTO settings (key, value) VALUES ('gold_usd_oz', '2400')", 1],
    ["a price scale", "INSERT INTO settings (key, value) VALUES ('quote_scale_1', '0.01')", 1],
    ["the history's completeness", "INSERT INTO settings (key, value) VALUES ('history_incomplete', '1')", 1],
    ["when prices were fetched", "INSERT INTO settings (key, value) VALUES ('prices_updated_at', 'now')", 0],
    ["the markets strip", "INSERT INTO settings (key, value) VALUES ('market_indicators', '{}')", 0],
    ["a job's run", "INSERT INTO settings (key, value) VALUES ('amfi_synced_at', 'now'), ('history_updated_at', 'now')", 0],
    ["the drive's keys", "INSERT INTO settings (key, value) VALUES ('gdrive_refresh_token', 't'), ('last_drive_backup_at', 'now')", 0],
    ["a figure kept", "INSERT INTO kept_figures (name, key, changes, value) VALUES ('overview', 'k', 1, '{}')", 0],
    ["a backup made", "UPDATE backup_state SET backed_up_seq = seq", 0],
    ["a holding's delete, its transactions, price and SIP with it", "DELETE FROM instruments WHERE id = 1", 5],
    ["the whole history cleared", "DELETE FROM history", 2],
  ])("%s", (_what, sql, moves) => {
    const before = count();
    db.exec(sql);
    expect(count() - before).toBe(moves);
  });
});

describe.skipIf(!haveSchema)("figures kept in the ledger", () => {
  let db: Database.Database;
  let shell: FakeShell;
  const state: { locked: boolean; ledger?: string } = { locked: false };
  beforeEach(() => {
    db = openLedger();
    state.locked = false;
    state.ledger = "ledger-1";
    shell = installFakeShell(sqlHandlers(db, state));
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });
  const kept = () => db.prepare("SELECT name, changes, value FROM kept_figures ORDER BY name").all();
  const figures = { netWorth: 1234567.5, years: [{ year: 2025, growth: -0.125 }], note: "₹ “quoted”" };

  it("reads back what was kept, for its name and key, while nothing changed", async () => {
    const n = await ledgerChanges();
    await keepFigures("overview", "2026-12-18|all|cost", n, figures);
    expect(await readKept("overview", "2026-12-18|all|cost")).toEqual(figures);
    expect(await readKept("overview", "2026-12-19|all|cost")).toBeUndefined();
    expect(await readKept("wealth", "2026-12-18|all|cost")).toBeUndefined();
    // One value per name: the newest key replaces the one before.
    await keepFigures("overview", "2026-12-19|all|cost", n, { netWorth: 1 });
    expect(await readKept("overview", "2026-12-18|all|cost")).toBeUndefined();
    expect(await readKept("overview", "2026-12-19|all|cost")).toEqual({ netWorth: 1 });
  });

  it("are not read once the ledger changed, nor kept when it changed after their rows were read", async () => {
    const n = await ledgerChanges();
    await keepFigures("overview", "k", n, figures);
    await dbExecute("INSERT INTO history (key, date, value) VALUES ('i:1', '2024-01-31', 10)");
    expect(await readKept("overview", "k")).toBeUndefined();
    await keepFigures("overview", "k", n, { stale: true });
    expect(kept()).toEqual([{ name: "overview", changes: n, value: JSON.stringify(figures) }]);
    const now = await ledgerChanges();
    expect(now).toBe(n + 1);
    await keepFigures("overview", "k", now, figures);
    expect(await readKept("overview", "k")).toEqual(figures);
  });

  it("are written only when they differ from what is kept, and never count as a change", async () => {
    const writes: unknown[] = [];
    const stop = onDbWrite((w) => writes.push(w));
    try {
      const n = await ledgerChanges();
      await keepFigures("overview", "k", n, figures);
      expect(writes).toHaveLength(1);
      await keepFigures("overview", "k", n, JSON.parse(JSON.stringify(figures)));
      expect(writes).toHaveLength(1);
      expect(await ledgerChanges()).toBe(n);
      expect((db.prepare("SELECT seq FROM backup_state").get() as { seq: number }).seq).toBe(1);
    } finally {
      stop();
    }
  });

  it.each([
    ["a lock", () => void (state.locked = true)],
    ["a lock and an unlock", () => void (state.ledger = "ledger-2")],
  ])("are not written after %s in between", async (_what, between) => {
    const n = await ledgerChanges();
    between();
    await expect(keepFigures("overview", "k", n, figures)).resolves.toBeUndefined();
    expect(kept()).toEqual([]);
  });

  it("are never written into another ledger opened in between", async () => {
    const n = await ledgerChanges();
    const other = openLedger();
    try {
      other.prepare("UPDATE ledger_changes SET n = ?").run(n);
      shell.handlers = sqlHandlers(other, { locked: false, ledger: "ledger-2" });
      await keepFigures("overview", "k", n, figures);
      expect(other.prepare("SELECT count(*) AS c FROM kept_figures").get()).toEqual({ c: 0 });
    } finally {
      other.close();
    }
  });

  it("are not taken from a count never read here, nor from a value that is not JSON", async () => {
    const n = await ledgerChanges();
    await keepFigures("overview", "k", n + 7, figures);
    expect(kept()).toEqual([]);
    await keepFigures("overview", "k", n, figures);
    db.prepare("UPDATE kept_figures SET value = '{broken'").run();
    expect(await readKept("overview", "k")).toBeUndefined();
    state.locked = true;
    expect(await readKept("overview", "k")).toBeUndefined();
  });
});

describe("keeping figures and the screens' data cache", () => {
  let shell: FakeShell;
  beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell({
      vault_status: () => ({ ledger: "ledger-1" }),
      db_query: () => [{ n: 5 }],
      db_execute: () => ({ changes: 1, last_insert_id: 1 }),
    });
  });
  afterEach(() => {
    shell.remove();
    vi.useRealTimers();
  });

  it("neither loads a screen again nor holds back the load a ledger write asked for", async () => {
    const client = createQueryClient();
    let reads = 0;
    const observer = new QueryObserver(client, { queryKey: ["ledger"], queryFn: () => ++reads, meta: { tables: ["transactions"] }, staleTime: Infinity });
    const stop = observer.subscribe(() => {});
    try {
      await vi.advanceTimersByTimeAsync(0);
      expect(reads).toBe(1);
      const n = await ledgerChanges();
      await keepFigures("overview", "k", n, { a: 1 });
      await vi.advanceTimersByTimeAsync(WRITES_SETTLE_MS * 2);
      expect(reads).toBe(1);
      await dbExecute(SETTING_WRITE_SQL, ["family_name", "Rao"]);
      await dbExecute("UPDATE transactions SET note = ? WHERE id = ?", ["x", 1]);
      await vi.advanceTimersByTimeAsync(WRITES_SETTLE_MS - 100);
      await keepFigures("overview", "k", n, { a: 2 });
      await vi.advanceTimersByTimeAsync(100);
      expect(reads).toBe(2);
    } finally {
      stop();
    }
  });
});
