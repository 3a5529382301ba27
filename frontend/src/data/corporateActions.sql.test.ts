import type Database from "better-sqlite3";
import { DEMERGERS, demergerEntitlement, lotInputs, type LedgerTxn } from "@/engines/corporateActions";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { deleteTransaction } from "./records";

describe.skipIf(!haveSchema)("corporate actions against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  // The exchange lists are kept for the page's life: every test gets a fresh module.
  let ca: typeof import("./corporateActions");

  const run = (sql: string, ...params: unknown[]) => db.prepare(sql).run(...params);
  const get = <T,>(sql: string, ...params: unknown[]) => db.prepare(sql).get(...params) as T;
  const all = <T,>(sql: string, ...params: unknown[]) => db.prepare(sql).all(...params) as T[];
  const stock = (name: string, symbol: string, isin: string | null = null) =>
    Number(run("INSERT INTO instruments(kind, name, symbol, isin) VALUES ('stock', ?, ?, ?)", name, symbol, isin).lastInsertRowid);
  const trade = (id: number, member: number, date: string, units: number, amount: number, type = "buy") =>
    run("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor) VALUES (?,?,?,?,?,?,?)", id, member, date, type, units, amount / units, Math.round(amount * 100));
  const dividends = () => all<{ member_id: number; date: string; amount_minor: number; note: string; source_ref: string }>(
    "SELECT member_id, date, amount_minor, note, source_ref FROM transactions WHERE type = 'dividend' ORDER BY member_id, date",
  );

  beforeEach(async () => {
    vi.resetModules();
    ca = await import("./corporateActions");
    db = openLedger();
    run("INSERT INTO members(name) VALUES ('Asha'), ('Ravi')");
    shell = installFakeShell({
      ...sqlHandlers(db),
      market_dividends: () => ({ dividends: [{ date: "2025-06-10", nav: 5 }], splits: [] }),
      nse_equities: () => [],
      nse_symbol_changes: () => [],
    });
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  test("dividends are synced for each member holding on the ex-date, once a day unless forced", async () => {
    const infy = stock("Infosys", "INFY.NS");
    trade(infy, 1, "2024-01-10", 100, 150_000);
    trade(infy, 2, "2025-06-01", 10, 16_000);
    trade(infy, 2, "2025-06-12", 10, 16_000);

    expect(await ca.syncDividends()).toBe(2);
    expect(dividends()).toEqual([
      { member_id: 1, date: "2025-06-10", amount_minor: -50_000, note: "Before TDS", source_ref: `div:${infy}:1:2025-06-10` },
      { member_id: 2, date: "2025-06-10", amount_minor: -5000, note: "Before TDS", source_ref: `div:${infy}:2:2025-06-10` },
    ]);
    expect(await ca.syncDividends()).toBe(0);
    expect(shell.called("market_dividends")).toHaveLength(1);
    expect(await ca.syncDividends(true)).toBe(0);
    expect(shell.called("market_dividends")).toHaveLength(2);
  });

  test("a deleted synced dividend stays deleted; an unreadable dismissed list counts as empty", async () => {
    const infy = stock("Infosys", "INFY.NS");
    trade(infy, 1, "2024-01-10", 100, 150_000);
    run("INSERT INTO settings(key, value) VALUES ('dividends_dismissed', '{broken')");
    await ca.syncDividends(true);
    const id = get<{ id: number }>("SELECT id FROM transactions WHERE type = 'dividend'").id;
    await deleteTransaction(id);
    expect(await ca.syncDividends(true)).toBe(0);
    expect(dividends()).toEqual([]);
  });

  test("a failed fetch for every instrument leaves the sync stamp unwritten", async () => {
    trade(stock("Infosys", "INFY.NS"), 1, "2024-01-10", 100, 150_000);
    shell.handlers.market_dividends = () => {
      throw "offline";
    };
    expect(await ca.syncDividends()).toBe(0);
    expect(get("SELECT count(*) AS n FROM settings WHERE key = 'dividends_synced_at'")).toEqual({ n: 0 });
  });

  test("a holding's dividends follow a later change of units", async () => {
    const infy = stock("Infosys", "INFY.NS");
    trade(infy, 1, "2024-01-10", 100, 150_000);
    const rows = () => all<LedgerTxn>("SELECT * FROM transactions WHERE instrument_id = ? AND member_id = 1", infy);
    const history = { dividends: [{ date: "2025-06-10", nav: 5 }], splits: [] };
    expect(await ca.syncHoldingDividends(infy, 1, rows(), history, new Set(), "2025-12-31")).toEqual({ added: 1, changed: 0 });
    run("UPDATE transactions SET amount_minor = -180000, note = 'Edited for 100 units' WHERE type = 'dividend'");
    trade(infy, 1, "2025-05-01", 50, 80_000);
    expect(await ca.syncHoldingDividends(infy, 1, rows(), history, new Set(), "2025-12-31")).toEqual({ added: 0, changed: 1 });
    expect(dividends()[0]).toMatchObject({ amount_minor: -270_000, note: "Edited for 150 units" });
  });

  test("a code change is followed for an unpriced share and can be undone for good", async () => {
    const id = stock("Old Co Limited", "OLDCO.NS");
    stock("Taken", "TAKEN.NS");
    const other = stock("Also Old", "ALSOOLD.NS");
    shell.handlers.nse_symbol_changes = () => [
      { name: "New Co Limited", old: "OLDCO", new: "NEWCO", date: "2025-02-01" },
      { name: "Taken", old: "ALSOOLD", new: "TAKEN", date: null },
    ];
    const instruments = () => all<Parameters<typeof ca.applySymbolChanges>[0][number]>("SELECT * FROM instruments WHERE id IN (?, ?)", id, other);

    expect(await ca.applySymbolChanges(instruments())).toEqual([{ id, name: "New Co Ltd", from: "OLDCO.NS", to: "NEWCO.NS" }]);
    const row = get<{ symbol: string; name: string; data: string }>("SELECT symbol, name, data FROM instruments WHERE id = ?", id);
    expect(row).toMatchObject({ symbol: "NEWCO.NS", name: "New Co Ltd" });
    expect(JSON.parse(row.data)).toMatchObject({
      keep_symbol: false,
      symbol_history: [{ symbol: "OLDCO.NS", name: "Old Co Limited", until: "2025-02-01", via: "change" }],
    });
    expect(get("SELECT value FROM settings WHERE key = 'nse_lists_checked_at'")).toBeTruthy();

    await ca.undoSymbolSwitch(get("SELECT * FROM instruments WHERE id = ?", id));
    const undone = get<{ symbol: string; name: string; data: string }>("SELECT symbol, name, data FROM instruments WHERE id = ?", id);
    expect(undone).toMatchObject({ symbol: "OLDCO.NS", name: "Old Co Limited" });
    expect(JSON.parse(undone.data)).toEqual({ symbol_history: [], keep_symbol: true });
    expect(await ca.applySymbolChanges(instruments())).toEqual([]);
  });

  test("an unreadable instrument data text is read as empty when switching by hand", async () => {
    const id = stock("Odd", "ODD.NS");
    run("UPDATE instruments SET data = 'not json' WHERE id = ?", id);
    await ca.setSymbolManually(get("SELECT * FROM instruments WHERE id = ?", id), " even.ns ", "Even Limited");
    const row = get<{ symbol: string; name: string; data: string }>("SELECT symbol, name, data FROM instruments WHERE id = ?", id);
    expect(row).toMatchObject({ symbol: "EVEN.NS", name: "Even Ltd" });
    expect(JSON.parse(row.data).symbol_history).toMatchObject([{ symbol: "ODD.NS", via: "manual" }]);
  });

  test("the exchange lists are asked for at most once a day", async () => {
    expect(await ca.loadExchangeLists()).toBeNull();
    expect(await ca.loadExchangeLists()).toBeNull();
    expect(shell.called("nse_equities")).toHaveLength(1);
  });

  test("a demerger adds the new company with the parent's buy dates and the moved cost", async () => {
    const d = DEMERGERS[0];
    const parent = stock("Tata Motors Ltd", "TATAMOTORS.NS", d.parent.isin);
    trade(parent, 1, "2023-05-02", 10, 4000);
    const txns = all<LedgerTxn>("SELECT * FROM transactions WHERE instrument_id = ?", parent);
    const e = demergerEntitlement(lotInputs(txns), d)!;
    const child = await ca.applyDemerger({ id: parent }, 1, d, e, { date: "2025-11-12", close: 300, prev: null });

    expect(get("SELECT name, isin, symbol, exchange FROM instruments WHERE id = ?", child)).toEqual({
      name: "Tata Motors Ltd",
      isin: "INE1TAE01010",
      symbol: "TMCV.NS",
      exchange: "NSE",
    });
    expect(all("SELECT instrument_id, type, units, amount_minor, acquired, source FROM transactions WHERE source = 'demerger' ORDER BY id")).toEqual([
      { instrument_id: parent, type: "demerger_out", units: 0, amount_minor: -124_600, acquired: null, source: "demerger" },
      { instrument_id: child, type: "demerger_in", units: 10, amount_minor: 124_600, acquired: "2023-05-02", source: "demerger" },
    ]);
    expect(get("SELECT close, source FROM prices WHERE instrument_id = ?", child)).toEqual({ close: 300, source: "Yahoo" });
    const after = all<LedgerTxn>("SELECT * FROM transactions WHERE instrument_id = ?", parent);
    expect(demergerEntitlement(lotInputs(after), d)).toBeNull();
  });

  test("a dismissed demerger is remembered; an unreadable list counts as empty", async () => {
    run("INSERT INTO settings(key, value) VALUES ('demergers_dismissed', 'oops')");
    await ca.dismissDemerger(DEMERGERS[0], 3, 1);
    expect(await ca.dismissedDemergers()).toEqual(new Set(["tata-motors-2025|3|1"]));
  });
});
