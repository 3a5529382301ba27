import type Database from "better-sqlite3";
import type { CasScheme, CasTxn, ParsedCas } from "@/engines/imports/cas";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { casLedgerNotes, importCas, recentImports } from "./importsCas";

// One fund's whole life; each statement below is a window onto it.
const LIFE: Array<[string, number, number]> = [
  ["2023-01-10", 100, 10],
  ["2023-06-10", 50, 12],
  ["2024-01-10", 50, 14],
  ["2024-06-10", -30, 16],
  ["2024-09-10", 20, 15],
];
const ISIN = "INF000A01011";

function registrar(from: string, to: string, folio = "F1"): ParsedCas {
  const txns: CasTxn[] = [];
  let opening = 0;
  for (const [date, units, price] of LIFE) {
    if (date < from) opening += units;
    else if (date <= to) {
      const balance = opening + txns.reduce((s, t) => s + t.units, 0) + units;
      txns.push({ date, description: units > 0 ? "Purchase" : "Redemption", type: units > 0 ? "buy" : "sell", amount: units * price, units, price, balance });
    }
  }
  const closing = opening + txns.reduce((s, t) => s + t.units, 0);
  const scheme: CasScheme = {
    kind: "mf",
    name: "Alpha Fund - Direct Growth",
    isin: ISIN,
    folio,
    registrar: "CAMS",
    nominees: [],
    txns,
    openingUnits: opening,
    closingUnits: closing,
    nav: 15,
    navDate: to,
    cost: null,
    value: closing * 15,
  };
  return { format: "CAMS_KFIN", investor: { name: "ASHA RAO", pan: null, email: null }, period: { from, to }, schemes: [scheme], warnings: [] };
}

function depository(to: string, units: number, folio: string | null = null): ParsedCas {
  const scheme: CasScheme = {
    kind: "stock",
    name: "GAMMA LTD",
    isin: "INE000G01011",
    folio,
    registrar: null,
    nominees: [],
    txns: [],
    openingUnits: null,
    closingUnits: units,
    nav: 100,
    navDate: to,
    cost: null,
    value: units * 100,
  };
  return { format: "NSDL_CDSL", investor: { name: "ASHA RAO", pan: null, email: null }, period: { from: null, to }, schemes: [scheme], warnings: [] };
}

const unitsAfter = (s: ParsedCas) => s.schemes[0].closingUnits!;

describe.skipIf(!haveSchema)("CAS imports against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  const held = (isin: string) =>
    (db.prepare("SELECT SUM(t.units) AS u FROM transactions t JOIN instruments i ON i.id = t.instrument_id WHERE i.isin = ? AND t.member_id = 1").get(isin) as {
      u: number | null;
    }).u ?? 0;
  const run = (s: ParsedCas) => importCas(s, 1, s.schemes, "cas.pdf", "2025-06-01");

  beforeEach(() => {
    db = openLedger();
    db.prepare("INSERT INTO members(name, pan) VALUES ('Asha', 'ABCPR1234K')").run();
    shell = installFakeShell({ ...sqlHandlers(db), market_amfi_sync: () => 0, market_search: () => [] });
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  it.each([
    ["since inception, then a later month", [registrar("2023-01-01", "2024-12-31"), registrar("2024-09-01", "2024-09-30")]],
    ["a later month, then since inception", [registrar("2024-09-01", "2024-09-30"), registrar("2023-01-01", "2024-12-31")]],
    ["two overlapping mid-way statements", [registrar("2023-05-01", "2024-02-28"), registrar("2024-01-01", "2024-12-31")]],
    ["the same two, newer first", [registrar("2024-01-01", "2024-12-31"), registrar("2023-05-01", "2024-02-28")]],
    ["three pieces out of order", [registrar("2024-05-01", "2024-12-31"), registrar("2023-03-01", "2023-12-31"), registrar("2023-12-01", "2024-06-30")]],
    ["the same statement twice", [registrar("2023-05-01", "2024-12-31"), registrar("2023-05-01", "2024-12-31")]],
    ["two depository snapshots", [depository("2025-01-31", 100), depository("2025-02-28", 110, "IN300000-1")]],
    ["two depository snapshots, newer first", [depository("2025-02-28", 110), depository("2025-01-31", 100, "other text")]],
    ["a snapshot twice", [depository("2025-01-31", 100), depository("2025-01-31", 100)]],
  ])("%s: units end as the latest statement says", async (_, statements) => {
    let latest = statements[0];
    for (const s of statements) {
      await run(s);
      if ((s.period.to ?? "") >= (latest.period.to ?? "")) latest = s;
      expect(held(latest.schemes[0].isin)).toBeCloseTo(unitsAfter(latest), 6);
    }
  });

  it("adds nothing the second time and logs each import", async () => {
    const s = registrar("2023-05-01", "2024-12-31");
    const first = await run(s);
    const again = await run(s);
    expect([first.inserted, first.skipped]).toEqual([5, 0]);
    expect([again.inserted, again.skipped]).toEqual([0, 5]);
    const log = await recentImports();
    expect(log).toHaveLength(2);
    expect(log[0]).toMatchObject({ file_name: "cas.pdf", format: "CAMS_KFIN", investor: "ASHA RAO" });
    expect(JSON.parse(log[0].stats!)).toMatchObject({ schemes: 1, inserted: 0, skipped: 5, on: "2025-06-01" });
    expect(db.prepare("SELECT folio, isin, member_id FROM folios").all()).toEqual([{ folio: "F1", isin: ISIN, member_id: 1 }]);
  });

  it("puts an opening row at the period start, priced at the first row's price", async () => {
    await run(registrar("2023-05-01", "2024-12-31"));
    expect(db.prepare("SELECT date, units, price, amount_minor, note FROM transactions WHERE type = 'opening'").all()).toEqual([
      { date: "2023-05-01", units: 100, price: 12, amount_minor: 120000, note: "Opening balance (from statement)" },
    ]);
  });

  it("an older statement shrinks a later opening row by what it explains, at the same price", async () => {
    await run(registrar("2024-01-01", "2024-12-31"));
    await run(registrar("2023-05-01", "2023-05-31"));
    expect(db.prepare("SELECT date, units, price, amount_minor, note FROM transactions WHERE type = 'opening' ORDER BY date").all()).toEqual([
      { date: "2023-05-31", units: 100, price: 15, amount_minor: 150000, note: "Holding as per statement" },
      { date: "2024-01-01", units: 50, price: 14, amount_minor: 70000, note: "Opening balance (from statement)" },
    ]);
  });

  it("counts the user's own rows and never changes them", async () => {
    db.prepare("INSERT INTO instruments(kind, name, isin) VALUES ('stock', 'Gamma', 'INE000G01011')").run();
    db.prepare("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor, source) VALUES (1, 1, '2024-12-01', 'buy', 40, 90, 360000, 'manual')").run();
    await run(depository("2025-01-31", 100));
    expect(db.prepare("SELECT source, units, amount_minor FROM transactions ORDER BY id").all()).toEqual([
      { source: "manual", units: 40, amount_minor: 360000 },
      { source: "cas", units: 60, amount_minor: 600000 },
    ]);
    // An older snapshot than the user's own purchase leaves that purchase alone.
    await run(depository("2024-11-30", 50));
    expect(db.prepare("SELECT source, units, amount_minor FROM transactions WHERE source = 'manual'").all()).toEqual([
      { source: "manual", units: 40, amount_minor: 360000 },
    ]);
  });

  it("warns and adds nothing when the ledger holds more than the statement", async () => {
    db.prepare("INSERT INTO instruments(kind, name, isin) VALUES ('stock', 'Gamma', 'INE000G01011')").run();
    db.prepare("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor, source) VALUES (1, 1, '2024-12-01', 'buy', 150, 90, 1350000, 'manual')").run();
    const s = depository("2025-01-31", 110);
    expect(await casLedgerNotes(s, 1, "2025-06-01")).toEqual(["GAMMA LTD: the ledger holds 150.000 units, the statement 110.000; a sale may be missing."]);
    const stats = await run(s);
    expect(stats.inserted).toBe(0);
    expect(held("INE000G01011")).toBe(150);
    expect(stats.unpriced).toEqual(["GAMMA LTD"]);
  });

  it.each([
    [[{ symbol: "GAMMA.BO" }, { symbol: "GAMMA.NS" }], "GAMMA.NS", "NSE"],
    [[{ symbol: "GAMMA" }, { symbol: "GAMMA.BO" }], "GAMMA.BO", "BSE"],
  ])("a share takes its listed symbol from the search: %j", async (hits, symbol, exchange) => {
    shell.handlers.market_search = () => hits;
    const stats = await run(depository("2025-01-31", 100));
    expect(db.prepare("SELECT kind, symbol, exchange FROM instruments").get()).toEqual({ kind: "stock", symbol, exchange });
    expect(stats.unpriced).toEqual([]);
  });

  it("offers a monthly plan for regular purchases with none set up", async () => {
    const s = registrar("2024-01-01", "2024-04-30");
    s.schemes[0].txns = ["2024-01-05", "2024-02-05", "2024-03-05", "2024-04-05"].map((date, i) => ({
      date,
      description: "SIP Purchase",
      type: "sip",
      amount: 5000,
      units: 50,
      price: 100,
      balance: 200 + 50 * (i + 1),
    }));
    s.schemes[0].openingUnits = 200;
    s.schemes[0].closingUnits = 400;
    const stats = await run(s);
    expect(stats.sipSuggestions).toEqual([
      { instrumentId: 1, memberId: 1, name: "Alpha Fund - Direct Growth", folio: "F1", amount: 5000, day: 5, since: "2024-01-05", lastBuy: "2024-04-05" },
    ]);
  });
});
