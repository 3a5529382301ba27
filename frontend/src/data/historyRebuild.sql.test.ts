import type Database from "better-sqlite3";
import { todayIso } from "@/engines/dates";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { ensureHistory, readHistory, rebuildHistory } from "./historyRebuild";

const THIS_YEAR = Number(todayIso().slice(0, 4));

describe.skipIf(!haveSchema)("the history rebuild against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  const run = (sql: string, ...params: unknown[]) => db.prepare(sql).run(...params);
  const get = <T,>(sql: string, ...params: unknown[]) => db.prepare(sql).get(...params) as T;
  const all = <T,>(sql: string, ...params: unknown[]) => db.prepare(sql).all(...params) as T[];
  const setting = (key: string) => get<{ value: string | null } | undefined>("SELECT value FROM settings WHERE key = ?", key)?.value;
  const instrument = (kind: string, name: string, cols: Record<string, unknown> = {}) => {
    const id = Number(
      run(
        `INSERT INTO instruments(kind, name${Object.keys(cols).map((c) => `, ${c}`).join("")}) VALUES (?, ?${Object.keys(cols).map(() => ", ?").join("")})`,
        kind,
        name,
        ...Object.values(cols),
      ).lastInsertRowid,
    );
    return id;
  };
  const hold = (id: number, date = "2022-03-10") =>
    run("INSERT INTO transactions(instrument_id, member_id, date, type, units, amount_minor) VALUES (?, 1, ?, 'buy', 1, 100)", id, date);

  beforeEach(() => {
    db = openLedger();
    run("INSERT INTO members(name) VALUES ('Asha')");
    shell = installFakeShell({
      ...sqlHandlers(db),
      market_mf_history: () => [
        { date: "2021-12-30", nav: 9 },
        { date: "2022-01-14", nav: 10 },
        { date: "2022-01-28", nav: 11 },
        { date: "2022-02-25", nav: 12 },
      ],
      market_history_weekly: () => [
        { date: "2022-01-07", nav: 300 },
        { date: "2022-01-28", nav: 310 },
      ],
      market_quotes: ({ symbols }) => (symbols as string[]).map((symbol) => ({ symbol, price: 300, currency: "GBp", prev_close: null, date: null, error: null })),
      market_fx_history: ({ currency }) => [{ date: "2015-03-13", nav: currency === "USD" ? 63 : 70 }],
      market_history: () => [{ date: "2014-06-01", nav: 1300 }],
    });
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  test("month-end series for a fund, a foreign share, each currency and gold; unsourced holdings listed", async () => {
    const fund = instrument("mf", "Alpha Fund", { amfi_code: "100" });
    const share = instrument("stock", "Vodafone", { symbol: "VOD.L", currency: "GBP" });
    const bare = instrument("mf", "Unlinked Fund");
    instrument("stock", "Never held", { symbol: "NOPE.NS" });
    [fund, share, bare].forEach((id) => hold(id));
    run("INSERT INTO assets(type, name, currency) VALUES ('savings', 'Euro account', 'EUR')");

    const r = await rebuildHistory();

    expect(r).toEqual({ updated: 6, failed: [], skipped: ["Unlinked Fund"] });
    const h = await readHistory();
    expect(h[`i:${fund}`]).toEqual([
      { date: "2022-01-31", value: 11 },
      { date: "2022-02-28", value: 12 },
    ]);
    expect(h[`i:${share}`]).toEqual([{ date: "2022-01-31", value: 3.1 }]);
    expect(h["fx:USD"]).toEqual([{ date: "2015-03-31", value: 63 }]);
    expect(h["fx:GBP"]).toEqual([{ date: "2015-03-31", value: 70 }]);
    expect(h["fx:EUR"]).toHaveLength(1);
    expect(h["gold:usd_oz"]).toEqual([{ date: "2014-06-30", value: 1300 }]);
    expect(shell.called("market_fx_history")[0]).toEqual({ currency: "USD", start: `${Math.min(2022, THIS_YEAR - 10)}-01-01` });
    expect(shell.called("market_history_weekly")).toEqual([{ symbol: "VOD.L" }]);
    expect(setting("history_incomplete")).toBe("");
    expect(setting("history_updated_at")).toBeTruthy();
  });

  test("a failing series is listed with its name and this month; the rest is written", async () => {
    const fund = instrument("mf", "Alpha Fund", { amfi_code: "100" });
    hold(fund);
    shell.handlers.market_history = () => {
      throw "No data";
    };
    shell.handlers.market_mf_history = () => {
      throw "AMFI returned 503";
    };
    const r = await rebuildHistory();
    expect(r.failed).toEqual(["Alpha Fund: AMFI returned 503", "Gold: No data"]);
    expect(JSON.parse(setting("history_incomplete")!)).toEqual({ month: todayIso().slice(0, 7), names: r.failed });
    expect(all("SELECT DISTINCT key FROM history")).toEqual([{ key: "fx:USD" }]);
  });

  test("nothing is rebuilt twice in a month; an incomplete month is retried after an hour", async () => {
    const first = await ensureHistory();
    expect(first).not.toBeNull();
    expect(await ensureHistory()).toBeNull();
    expect(shell.called("market_history")).toHaveLength(1);

    run("UPDATE settings SET value = ? WHERE key = 'history_incomplete'", JSON.stringify({ month: todayIso().slice(0, 7), names: ["Gold: No data"] }));
    expect(await ensureHistory()).toBeNull();
    run("UPDATE settings SET value = ? WHERE key = 'history_updated_at'", new Date(Date.now() - 3_600_000).toISOString());
    expect(await ensureHistory()).not.toBeNull();
    expect(shell.called("market_history")).toHaveLength(2);
  });
});
