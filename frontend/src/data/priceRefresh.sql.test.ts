import type Database from "better-sqlite3";
import { onDbWrite } from "@/bridge/db";
import { addDays, todayIso } from "@/engines/dates";
import { haveSchema, installFakeShell, openLedger, OTHER_LEDGER, sqlHandlers, type FakeShell, type Handler } from "@/test/fakeShell";
import type { Quote } from "./market";
import { priceOnDate, refreshIndicators, refreshPrices } from "./priceRefresh";

const TODAY = todayIso();
const daysAgo = (n: number) => addDays(TODAY, -n);

describe.skipIf(!haveSchema)("the price refresh against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  let quotes: Record<string, Partial<Quote>>;
  let schemes: Array<[string, string, string | null, number, string]>;

  const run = (sql: string, ...params: unknown[]) => db.prepare(sql).run(...params);
  const get = <T,>(sql: string, ...params: unknown[]) => db.prepare(sql).get(...params) as T;
  const all = <T,>(sql: string, ...params: unknown[]) => db.prepare(sql).all(...params) as T[];
  const setting = (key: string) => get<{ value: string | null } | undefined>("SELECT value FROM settings WHERE key = ?", key)?.value;
  const seq = () => get<{ seq: number }>("SELECT seq FROM backup_state WHERE id = 1").seq;
  const instrument = (kind: string, name: string, cols: Record<string, unknown> = {}) =>
    Number(
      run(
        `INSERT INTO instruments(kind, name${Object.keys(cols).map((c) => `, ${c}`).join("")}) VALUES (?, ?${Object.keys(cols).map(() => ", ?").join("")})`,
        kind,
        name,
        ...Object.values(cols),
      ).lastInsertRowid,
    );
  const buy = (id: number, units: number, price: number, amountMinor = Math.round(units * price * 100)) =>
    run("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor) VALUES (?, 1, '2024-01-10', 'buy', ?, ?, ?)", id, units, price, amountMinor);

  const handlers = (): Record<string, Handler> => ({
    ...sqlHandlers(db),
    market_amfi_sync: () => {
      for (const s of schemes) run("INSERT OR REPLACE INTO mf_schemes(code, name, isin_growth, nav, nav_date) VALUES (?,?,?,?,?)", ...s);
      return schemes.length;
    },
    market_quotes: ({ symbols }) =>
      (symbols as string[]).map((symbol) => ({ symbol, price: null, prev_close: null, currency: null, date: null, error: "No data", ...quotes[symbol] })),
    market_fx: () => [{ currency: "USD", rate: 83.5, date: daysAgo(1) }],
    market_mf_history: () => [],
    market_price_on: () => null,
    market_dividends: () => ({ dividends: [], splits: [] }),
    nse_equities: () => [],
    nse_symbol_changes: () => [],
  });

  beforeEach(() => {
    db = openLedger();
    run("INSERT INTO members(name) VALUES ('Asha')");
    quotes = { "GC=F": { price: 2400, prev_close: 2390, date: daysAgo(1) } };
    schemes = [];
    shell = installFakeShell(handlers());
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  test("funds are priced by scheme code, by ISIN and by name; one code never serves two", async () => {
    const nav = daysAgo(1);
    schemes = [
      ["100", "Alpha Bluechip Fund - Direct Plan - Growth", "INF100", 50, nav],
      ["200", "Beta Flexi Cap Fund - Direct Plan - Growth", "INF200", 20, nav],
      ["300", "Gamma Midcap Fund - Direct Plan - Growth", null, 30, nav],
    ];
    const byCode = instrument("mf", "Alpha Bluechip Direct Growth", { amfi_code: "100" });
    const byIsin = instrument("mf", "Beta Flexi Cap", { isin: "INF200" });
    const byName = instrument("mf", "Gamma Midcap Fund Direct Growth");
    instrument("mf", "Alpha Bluechip (second folio)", { isin: "INF100" });
    instrument("mf", "Unknown Fund", { isin: "INF999" });
    run("INSERT INTO prices(instrument_id, date, close, source) VALUES (?, ?, 48, 'AMFI')", byCode, daysAgo(4));

    const r = await refreshPrices();

    expect(r.updated).toBe(3);
    expect(r.failed.sort()).toEqual(["Alpha Bluechip (second folio)", "Unknown Fund"]);
    expect(r.errors).toEqual([]);
    expect(all("SELECT id, amfi_code FROM instruments WHERE id IN (?,?,?) ORDER BY id", byCode, byIsin, byName)).toEqual([
      { id: byCode, amfi_code: "100" },
      { id: byIsin, amfi_code: "200" },
      { id: byName, amfi_code: "300" },
    ]);
    expect(get("SELECT close, prev_close, source FROM prices WHERE instrument_id = ? AND date = ?", byCode, nav)).toEqual({ close: 50, prev_close: 48, source: "AMFI" });
    expect(setting("amfi_synced_at")).toBeTruthy();
    expect(JSON.parse(setting("prices_refresh_failed")!)).toEqual({ holdings: 2, sources: 0 });
  });

  test("a refresh that began on one ledger writes nothing into the ledger opened while it waited", async () => {
    const stock = instrument("stock", "Infosys", { symbol: "INFY.NS" });
    buy(stock, 10, 1500);
    quotes["INFY.NS"] = { price: 111.11, prev_close: 110, currency: "INR", date: daysAgo(1) };
    // The ledger restored in its place: a different share under the same id.
    const restored = openLedger();
    restored.prepare("INSERT INTO members(name) VALUES ('Ravi')").run();
    restored.prepare("INSERT INTO instruments(kind, name, symbol) VALUES ('stock', 'Wipro', 'WIPRO.NS')").run();
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    let asked!: () => void;
    const quotesAsked = new Promise<void>((resolve) => (asked = resolve));
    const answer = shell.handlers.market_quotes;
    shell.handlers.market_quotes = async (args) => {
      asked();
      await held;
      return answer(args);
    };

    const running = refreshPrices();
    await quotesAsked;
    Object.assign(shell.handlers, sqlHandlers(restored, { locked: false, ledger: "ledger-2" }));
    release();
    // Its last write, the record of how it went, is refused like every other.
    await expect(running).rejects.toBe(OTHER_LEDGER);

    expect(restored.prepare("SELECT count(*) AS n FROM prices").get()).toEqual({ n: 0 });
    expect(restored.prepare("SELECT count(*) AS n FROM settings WHERE key LIKE 'prices_%' OR key LIKE 'gold_%'").get()).toEqual({ n: 0 });
    expect(all("SELECT * FROM prices")).toEqual([]);
    // The next refresh belongs to the ledger open now.
    quotes["WIPRO.NS"] = { price: 500, prev_close: 495, currency: "INR", date: daysAgo(1) };
    await refreshPrices();
    expect(restored.prepare("SELECT instrument_id, close FROM prices").all()).toEqual([{ instrument_id: 1, close: 500 }]);
    restored.close();
  });

  test("a fund's missing previous close is filled from its published history", async () => {
    schemes = [["100", "Alpha Fund", "INF100", 50, daysAgo(1)]];
    const id = instrument("mf", "Alpha Fund", { amfi_code: "100" });
    shell.handlers.market_mf_history = () => [
      { date: daysAgo(9), nav: 40 },
      { date: daysAgo(3), nav: 49 },
      { date: daysAgo(1), nav: 50 },
    ];
    await refreshPrices();
    expect(all("SELECT date, close, prev_close FROM prices WHERE instrument_id = ? ORDER BY date", id)).toEqual([
      { date: daysAgo(3), close: 49, prev_close: null },
      { date: daysAgo(1), close: 50, prev_close: 49 },
    ]);
  });

  test("a refresh that changes nothing leaves the backup change counter alone", async () => {
    schemes = [["100", "Alpha Fund", "INF100", 50, daysAgo(1)]];
    instrument("mf", "Alpha Fund", { amfi_code: "100" });
    instrument("mf", "Fund not in the list", { isin: "INF999" });
    const stock = instrument("stock", "Infosys", { symbol: "INFY.NS" });
    buy(stock, 10, 1500);
    quotes["INFY.NS"] = { price: 1600, prev_close: 1590, currency: "INR", date: daysAgo(1) };
    const before = seq();
    await refreshPrices();
    await refreshPrices({ forceAmfi: true });
    expect(seq()).toBe(before);
    expect(get("SELECT amfi_code FROM instruments WHERE isin = 'INF999'")).toEqual({ amfi_code: null });
  });

  test("a share quoted in pence is converted once; a later return to pounds converts nothing back", async () => {
    const id = instrument("stock", "Vodafone", { symbol: "VOD.L", currency: "GBP" });
    buy(id, 10, 350);
    run("INSERT INTO prices(instrument_id, date, close, source) VALUES (?, ?, 340, 'Yahoo')", id, daysAgo(5));
    quotes["VOD.L"] = { price: 350, prev_close: 345, currency: "GBp", date: daysAgo(1) };

    await refreshPrices();
    expect(get("SELECT price, amount_minor FROM transactions WHERE instrument_id = ?", id)).toEqual({ price: 3.5, amount_minor: 3500 });
    expect(all("SELECT close, prev_close FROM prices WHERE instrument_id = ? ORDER BY date", id)).toEqual([
      { close: 3.4, prev_close: null },
      { close: 3.5, prev_close: 3.45 },
    ]);
    expect(setting(`quote_scale_${id}`)).toBe("0.01");

    await refreshPrices();
    expect(get("SELECT price FROM transactions WHERE instrument_id = ?", id)).toEqual({ price: 3.5 });

    quotes["VOD.L"] = { price: 3.6, prev_close: 3.5, currency: "GBP", date: TODAY };
    await refreshPrices();
    expect(setting(`quote_scale_${id}`)).toBeUndefined();
    expect(get("SELECT price FROM transactions WHERE instrument_id = ?", id)).toEqual({ price: 3.5 });
    expect(get("SELECT close FROM prices WHERE instrument_id = ? AND date = ?", id, TODAY)).toEqual({ close: 3.6 });
  });

  test("a quote in another currency: a new instrument takes it, one with trades is warned about once", async () => {
    const fresh = instrument("stock", "Apple", { symbol: "AAPL" });
    const traded = instrument("stock", "Microsoft", { symbol: "MSFT" });
    buy(traded, 1, 30_000);
    quotes.AAPL = { price: 190, currency: "USD" };
    quotes.MSFT = { price: 420, currency: "USD", date: daysAgo(1) };

    const first = await refreshPrices();
    expect(first.errors).toEqual(["Microsoft trades in USD, but its transactions were entered in INR. Check them."]);
    expect(all("SELECT id, currency FROM instruments ORDER BY id")).toEqual([
      { id: fresh, currency: "USD" },
      { id: traded, currency: "INR" },
    ]);
    expect(get("SELECT date, close FROM prices WHERE instrument_id = ?", fresh)).toEqual({ date: TODAY, close: 190 });
    expect((await refreshPrices()).errors).toEqual([]);
  });

  test("gold comes from its quote into the settings, never into prices; exchange rates are stored", async () => {
    run("INSERT INTO assets(type, name, currency) VALUES ('savings', 'Euro account', 'EUR')");
    shell.handlers.market_fx = ({ currencies }) => {
      expect(currencies).toEqual(["USD", "EUR"]);
      return [
        { currency: "USD", rate: 83.5, date: daysAgo(1) },
        { currency: "EUR", rate: 90.25, date: "" },
      ];
    };
    const r = await refreshPrices();
    expect(r.updated).toBe(0);
    expect([setting("gold_usd_oz"), setting("gold_usd_oz_prev"), setting("gold_date")]).toEqual(["2400", "2390", daysAgo(1)]);
    expect(get("SELECT count(*) AS n FROM prices")).toEqual({ n: 0 });
    expect(all("SELECT currency, date, rate_to_inr, source FROM fx_rates ORDER BY currency")).toEqual([
      { currency: "EUR", date: TODAY, rate_to_inr: 90.25, source: "ECB/Yahoo" },
      { currency: "USD", date: daysAgo(1), rate_to_inr: 83.5, source: "ECB/Yahoo" },
    ]);
    expect(setting("prices_updated_at")).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

    // The same answers again write neither gold nor a rate; a rate that moved is written.
    const written: unknown[][] = [];
    const stop = onDbWrite((w) => {
      if ("statements" in w) for (const st of w.statements) if (/fx_rates|settings/.test(st.sql)) written.push([st.sql.includes("fx_rates") ? "fx" : "setting", ...(st.params ?? []).slice(0, 3)]);
    });
    try {
      await refreshPrices();
      expect(written.filter((w) => w[0] === "fx" || String(w[1]).startsWith("gold_"))).toEqual([]);
      shell.handlers.market_fx = () => [
        { currency: "USD", rate: 83.5, date: daysAgo(1) },
        { currency: "EUR", rate: 90.5, date: "" },
      ];
      await refreshPrices();
      expect(written.filter((w) => w[0] === "fx")).toEqual([["fx", "EUR", TODAY, 90.5]]);
    } finally {
      stop();
    }
    expect(get("SELECT rate_to_inr FROM fx_rates WHERE currency = 'EUR'")).toEqual({ rate_to_inr: 90.5 });
  });

  test("one failing source is reported with its prefix and the others still run", async () => {
    schemes = [["100", "Alpha Fund", "INF100", 50, daysAgo(1)]];
    instrument("mf", "Alpha Fund", { amfi_code: "100" });
    run("INSERT INTO assets(member_id, type, name, currency, data) VALUES (1, 'savings', 'Dollar account', 'USD', '{}')");
    shell.handlers.market_fx = () => {
      throw "Couldn't reach the rate service";
    };
    const r = await refreshPrices();
    expect(r.errors).toEqual(["FX: Couldn't reach the rate service"]);
    expect(r.updated).toBe(1);
    expect(setting("gold_usd_oz")).toBe("2400");
    expect(JSON.parse(setting("prices_refresh_failed")!)).toEqual({ holdings: 0, sources: 1 });
  });

  test("with every source failing the last update time stays and the failures are counted", async () => {
    run("INSERT INTO settings(key, value) VALUES ('prices_updated_at', '2025-01-01T00:00:00.000Z')");
    instrument("mf", "Alpha Fund", { amfi_code: "100" });
    shell.handlers.market_amfi_sync = () => {
      throw "Couldn't reach AMFI: timed out";
    };
    shell.handlers.market_quotes = () => {
      throw "offline";
    };
    shell.handlers.market_fx = () => [];
    instrument("stock", "Example Industries", { symbol: "EXAMPLE.NS" });
    const r = await refreshPrices();
    expect(r.errors).toEqual(["AMFI: Couldn't reach AMFI: timed out", "Quotes: offline"]);
    expect(setting("prices_updated_at")).toBe("2025-01-01T00:00:00.000Z");
    expect(JSON.parse(setting("prices_refresh_failed")!)).toEqual({ holdings: 0, sources: 2 });
  });

  test("a quote service that answers no price at all is a failure in its own words, not an update", async () => {
    instrument("stock", "Example Industries", { symbol: "EXAMPLE.NS" });
    shell.handlers.market_quotes = ({ symbols }) =>
      (symbols as string[]).map((symbol) => ({ symbol, price: null, prev_close: null, currency: null, date: null, error: "Couldn't connect to server" }));
    shell.handlers.market_fx = () => [];
    const r = await refreshPrices();
    expect(r.errors).toEqual(["Quotes: Couldn't connect to server"]);
    expect(r.failed).toEqual(["Example Industries"]);
    expect(setting("prices_updated_at")).toBeUndefined();
  });

  test("quotes that cannot be written count as a failed source, not as an update", async () => {
    run("INSERT INTO settings(key, value) VALUES ('prices_updated_at', '2025-01-01T00:00:00.000Z')");
    run("INSERT INTO assets(member_id, type, name, data) VALUES (1, 'gold', 'Coins', '{\"grams\":10}')");
    const batch = shell.handlers.db_batch;
    shell.handlers.db_batch = (args) => {
      if ((args.statements as Array<{ params: unknown[] }>).some((s) => s.params.includes("gold_usd_oz"))) throw "disk I/O error";
      return batch(args);
    };
    shell.handlers.market_fx = () => [];
    const r = await refreshPrices();
    expect(r.errors).toEqual(["Quotes: disk I/O error"]);
    expect(setting("prices_updated_at")).toBe("2025-01-01T00:00:00.000Z");
    expect(JSON.parse(setting("prices_refresh_failed")!)).toEqual({ holdings: 0, sources: 1 });
  });

  // Offline, every source fails; only those that price something the family holds are counted.
  test.each([
    ["nothing held", [], { funds: false, quoted: false, gold: false, foreign: false }, 0],
    ["a fund only", ["fund"], { funds: true, quoted: false, gold: false, foreign: false }, 1],
    ["a share only", ["share"], { funds: false, quoted: true, gold: false, foreign: false }, 1],
    ["gold only", ["gold"], { funds: false, quoted: false, gold: true, foreign: false }, 2],
    ["a dollar account only", ["dollars"], { funds: false, quoted: false, gold: false, foreign: true }, 1],
    ["a fund, a share and gold", ["fund", "share", "gold"], { funds: true, quoted: true, gold: true, foreign: false }, 3],
  ])("offline with %s: the failed sources counted", async (_, held, holds, sources) => {
    if (held.includes("fund")) instrument("mf", "Alpha Fund", { amfi_code: "100" });
    if (held.includes("share")) instrument("stock", "Example Industries", { symbol: "EXAMPLE.NS" });
    if (held.includes("gold")) run("INSERT INTO assets(member_id, type, name, data) VALUES (1, 'gold', 'Coins', '{\"grams\":10}')");
    if (held.includes("dollars")) run("INSERT INTO assets(member_id, type, name, currency, data) VALUES (1, 'savings', 'Dollar account', 'USD', '{}')");
    const offline = () => {
      throw "error sending request for url (http://127.0.0.1:9/x)";
    };
    Object.assign(shell.handlers, { market_amfi_sync: offline, market_quotes: offline, market_fx: offline });
    const r = await refreshPrices();
    expect(r.holds).toEqual(holds);
    expect(JSON.parse(setting("prices_refresh_failed")!)).toEqual({ holdings: 0, sources });
  });

  test("two requests in quick succession share one run and its result", async () => {
    const a = refreshPrices();
    const b = refreshPrices({ forceAmfi: true });
    expect(a).toBe(b);
    expect(await a).toBe(await b);
    expect(shell.called("market_fx")).toHaveLength(1);
    await refreshPrices();
    expect(shell.called("market_fx")).toHaveLength(2);
  });

  test("an unpriced share whose code changed is switched, priced again and leaves the failures", async () => {
    const id = instrument("stock", "Old Name Limited", { symbol: "OLDCO.NS" });
    buy(id, 5, 100);
    shell.handlers.nse_equities = () => [{ symbol: "NEWCO", name: "New Co  Limited", isin: "INE000A01010", listed: null }];
    shell.handlers.nse_symbol_changes = () => [{ name: "New Co Limited", old: "OLDCO", new: "NEWCO", date: "2025-02-01" }];
    quotes["NEWCO.NS"] = { price: 120, prev_close: 118 };
    const r = await refreshPrices();
    expect(r.switched).toEqual([{ id, name: "New Co Ltd", from: "OLDCO.NS", to: "NEWCO.NS" }]);
    expect(r.failed).toEqual([]);
    expect(r.updated).toBe(1);
    expect(get("SELECT symbol, name, exchange FROM instruments WHERE id = ?", id)).toEqual({ symbol: "NEWCO.NS", name: "New Co Ltd", exchange: "NSE" });
    expect(get("SELECT date, close, prev_close, source FROM prices WHERE instrument_id = ?", id)).toEqual({ date: TODAY, close: 120, prev_close: 118, source: "Yahoo" });
  });

  describe("the market strip", () => {
    beforeEach(() => {
      for (const [s, p] of [["^NSEI", 22_000], ["^BSESN", 73_000], ["^GSPC", 5000], ["^IXIC", 16_000], ["USDINR=X", 83.4]] as const) {
        quotes[s] = { price: p, prev_close: p - 10, date: "2025-03-14" };
      }
      shell.handlers.market_price_on = ({ symbol, date }) => (symbol === "^IXIC" ? null : { date, nav: String(date).endsWith("12-31") ? 100 : 200 });
    });
    const cache = () => JSON.parse(setting("market_indicators")!);

    test("bases are fetched once a month and again in the next one; a missing base is tried again", async () => {
      await refreshIndicators("2025-03-15");
      expect(cache().bases["^NSEI"]).toEqual({ month: 200, year: 100 });
      expect(cache().bases["^IXIC"]).toEqual({ month: null, year: null });
      expect(cache().baseMonth).toBe("2025-03");
      const calls = shell.called("market_price_on").length;
      await refreshIndicators("2025-03-20");
      expect(shell.called("market_price_on").slice(calls).map((a) => a.symbol)).toEqual(["^IXIC", "^IXIC"]);
      await refreshIndicators("2025-04-01");
      expect(shell.called("market_price_on").slice(calls + 2)).toHaveLength(10);
      expect(shell.called("market_price_on").at(-1)).toEqual({ symbol: "USDINR=X", date: "2024-12-31" });
    });

    test.each([
      ["no symbol answers", [] as string[]],
      ["only some symbols answer", ["^NSEI", "USDINR=X"]],
    ])("when %s, the others keep their last good quote and its date", async (_, answering) => {
      await refreshIndicators("2025-03-15");
      const before = cache();
      for (const [s, q] of Object.entries(quotes)) {
        if (s === "GC=F") continue;
        quotes[s] = answering.includes(s) ? { ...q, price: (q.price as number) + 1, date: "2025-03-17" } : { price: null, prev_close: null, date: null, error: "error sending request" };
      }
      await refreshIndicators("2025-03-17");
      const after = cache();
      for (const s of ["^NSEI", "^BSESN", "^GSPC", "^IXIC", "USDINR=X"]) {
        if (answering.includes(s)) expect(after.quotes[s]).toEqual({ ...before.quotes[s], price: before.quotes[s].price + 1, date: "2025-03-17" });
        else expect(after.quotes[s]).toEqual(before.quotes[s]);
      }
      if (!answering.length) expect(after.fetchedAt).toBe(before.fetchedAt);
    });

    test("a hidden strip is not refreshed", async () => {
      run("INSERT INTO settings(key, value) VALUES ('market_strip_hidden', '1')");
      await refreshIndicators("2025-03-15");
      expect(setting("market_indicators")).toBeUndefined();
      expect(shell.called("market_quotes")).toEqual([]);
    });
  });

  describe("the price on a date", () => {
    test("a stored price answers without the network", async () => {
      const id = instrument("mf", "Alpha Fund", { amfi_code: "501" });
      run("INSERT INTO prices(instrument_id, date, close, source) VALUES (?, '2025-03-03', 41, NULL)", id);
      expect(await priceOnDate({ id, kind: "mf", amfi_code: "501", symbol: null }, "2025-03-03")).toEqual({ price: 41, date: "2025-03-03", source: "saved" });
      expect(shell.calls.filter((c) => c.cmd.startsWith("market_"))).toEqual([]);
    });

    test("a fund value more than a week old is no price; the history is fetched once per scheme", async () => {
      const id = instrument("mf", "Beta Fund", { amfi_code: "502" });
      shell.handlers.market_mf_history = () => [{ date: "2025-03-01", nav: 12 }, { date: "2025-03-10", nav: 13 }];
      const fund = { id, kind: "mf", amfi_code: "502", symbol: null };
      expect(await priceOnDate(fund, "2025-03-09")).toBeNull();
      expect(await priceOnDate(fund, "2025-03-08")).toEqual({ price: 12, date: "2025-03-01", source: "AMFI" });
      expect(await priceOnDate(fund, "2025-03-17")).toEqual({ price: 13, date: "2025-03-10", source: "AMFI" });
      expect(shell.called("market_mf_history")).toEqual([{ code: "502" }]);
    });

    test("a share's close on a date carries its stored quote scale", async () => {
      const id = instrument("stock", "Vodafone", { symbol: "VOD.L" });
      run("INSERT INTO settings(key, value) VALUES (?, '0.01')", `quote_scale_${id}`);
      shell.handlers.market_price_on = ({ date }) => ({ date, nav: 350 });
      expect(await priceOnDate({ id, kind: "stock", amfi_code: null, symbol: "VOD.L" }, "2025-03-03")).toEqual({ price: 3.5, date: "2025-03-03", source: "market close" });
    });
  });
});
