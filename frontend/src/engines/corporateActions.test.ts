import {
  DEMERGERS,
  demergerEntitlement,
  demergerRows,
  demergersFor,
  dividendPlan,
  dividendsByYear,
  exchangeCode,
  followCodeChanges,
  lastSymbolSwitch,
  lotInputs,
  readTextSet,
  symbolSwitchFor,
  tidyName,
  totalDividends,
  trailingYield,
  type CodeChange,
  type LedgerTxn,
} from "./corporateActions";

let nextId = 1;
const txn = (date: string, type: string, units: number, amountRupees: number, more: Partial<LedgerTxn> = {}): LedgerTxn => ({
  id: nextId++,
  date,
  type,
  units,
  price: units ? amountRupees / units : null,
  amount_minor: Math.round(amountRupees * 100),
  folio: null,
  note: null,
  source: "manual",
  source_ref: null,
  ...more,
});
const synced = (date: string, amount: number, note: string | null, price: number | null = 10) =>
  txn(date, "dividend", 0, -amount, { source: "yahoo-dividend", note, price });

describe("dividend plan", () => {
  const TODAY = "2025-12-31";
  const bought = txn("2024-01-10", "buy", 100, 10_000);

  test("an unrecorded ex-date is added with the units held before it", () => {
    const plan = dividendPlan([bought], [{ date: "2025-06-10", nav: 5 }, { date: "2026-01-10", nav: 5 }], [], TODAY);
    expect(plan.add).toEqual([{ exDate: "2025-06-10", perShare: 5, units: 100, gross: 500 }]);
  });

  test.each<[string, number, number]>([
    ["recorded 3 days after suppresses", 3, 0],
    ["recorded 7 days before suppresses", -7, 0],
    ["recorded 50 days after does not", 50, 1],
    ["recorded 8 days before does not", -8, 1],
  ])("a hand-recorded payout %s", (_, offset, adds) => {
    const d = new Date(Date.UTC(2025, 5, 10 + offset)).toISOString().slice(0, 10);
    const plan = dividendPlan([bought, txn(d, "dividend", 0, -450)], [{ date: "2025-06-10", nav: 5 }], [], TODAY);
    expect(plan.add).toHaveLength(adds);
  });

  test("a recorded 2:1 split doubles what a dividend before it paid per pre-split share", () => {
    const txns = [bought, txn("2025-03-11", "split", 100, 0)];
    const plan = dividendPlan(txns, [{ date: "2025-02-01", nav: 2.5 }], [{ date: "2025-03-01", nav: 2 }], TODAY);
    expect(plan.add).toEqual([{ exDate: "2025-02-01", perShare: 5, units: 100, gross: 500 }]);
    // Without the split in the ledger the service's adjusted amount stands.
    expect(dividendPlan([bought], [{ date: "2025-02-01", nav: 2.5 }], [{ date: "2025-03-01", nav: 2 }], TODAY).add[0].perShare).toBe(2.5);
  });

  test("selling everything before the ex-date removes the synced dividend and adds nothing", () => {
    const row = synced("2025-06-10", 500, "Before TDS", 5);
    const plan = dividendPlan([bought, txn("2025-05-01", "sell", -100, -12_000), row], [{ date: "2025-06-10", nav: 5 }], [], TODAY);
    expect(plan).toEqual({ add: [], update: [], remove: [row.id] });
  });

  test("an edited dividend scales with the units now held", () => {
    const row = synced("2025-06-10", 1800, "Edited for 100 units", 5);
    const txns = [bought, txn("2025-05-01", "buy", 50, 5000), row];
    expect(dividendPlan(txns, [{ date: "2025-06-10", nav: 5 }], [], TODAY).update).toEqual([
      { id: row.id, amountMinor: -270_000, price: 5, note: "Edited for 150 units" },
    ]);
  });

  test("a dividend edited while no units were held keeps its amount and learns the units", () => {
    const row = synced("2025-06-10", 700, "Edited for 0 units", 5);
    expect(dividendPlan([bought, row], [{ date: "2025-06-10", nav: 5 }], [], TODAY).update).toEqual([
      { id: row.id, amountMinor: -70_000, price: 5, note: "Edited for 100 units" },
    ]);
  });

  test("a computed dividend follows the units; one already right is left alone", () => {
    const stale = synced("2025-06-10", 400, "Before TDS", 5);
    expect(dividendPlan([bought, stale], [{ date: "2025-06-10", nav: 5 }], [], TODAY).update).toEqual([
      { id: stale.id, amountMinor: -50_000, price: 5, note: "Before TDS" },
    ]);
    const right = synced("2025-06-10", 500, "Before TDS", 5);
    expect(dividendPlan([bought, right], [{ date: "2025-06-10", nav: 5 }], [], TODAY)).toEqual({ add: [], update: [], remove: [] });
  });
});

describe("dividend totals and yields", () => {
  const txns = [txn("2024-01-10", "buy", 100, 10_000), txn("2024-06-10", "dividend", 0, -300), txn("2025-06-10", "dividend", 0, -500)];

  test("totals and financial years, newest first", () => {
    expect(totalDividends(txns)).toBe(800);
    expect(dividendsByYear(txns)).toEqual([
      { fy: 2025, amount: 500, count: 1 },
      { fy: 2024, amount: 300, count: 1 },
    ]);
  });

  test("trailing yield sums the last year's payouts on cost", () => {
    expect(trailingYield(txns, "2025-06-30")).toBeCloseTo(0.05);
    expect(trailingYield(txns, "2023-12-31")).toBeNull();
  });
});

describe("exchange codes", () => {
  const change = (old: string, to: string, date: string | null, name = "Co"): CodeChange => ({ name, old, new: to, date });

  test.each<[string | null, string | null]>([
    [" tatamotors.ns ", "TATAMOTORS"],
    ["M&M.BO", "M&M"],
    ["BAJAJ-AUTO.NS", "BAJAJ-AUTO"],
    ["AAPL", null],
    [null, null],
  ])("%j has the code %j", (symbol, code) => {
    expect(exchangeCode(symbol)).toBe(code);
  });

  test("a cycle stops where it would return; an older change is not followed", () => {
    expect(followCodeChanges("a", [change("A", "B", "2024-01-01"), change("B", "A", "2024-06-01")])).toEqual({ code: "B", date: "2024-01-01" });
    expect(followCodeChanges("A", [change("A", "B", "2024-06-01"), change("B", "C", "2024-01-01")])).toEqual({ code: "B", date: "2024-06-01" });
    expect(followCodeChanges("A", [change("A", "B", null), change("B", "C", "2024-01-01")])).toEqual({ code: "C", date: "2024-01-01" });
  });

  test("an ISIN listed on the exchange moves a .BO symbol to its .NS code", () => {
    const sw = symbolSwitchFor({ symbol: "OLDCO.BO", name: "Old Co", isin: "INE000A01010" }, [{ symbol: "NEWCO", name: "New Co Limited", isin: "ine000a01010" }], []);
    expect(sw).toEqual({ symbol: "NEWCO.NS", name: "New Co Limited", from: "OLDCO.BO", date: null, via: "isin" });
    expect(symbolSwitchFor({ symbol: "NEWCO.NS", name: "New Co", isin: "INE000A01010" }, [{ symbol: "NEWCO", name: "x", isin: "INE000A01010" }], [])).toBeNull();
  });

  test("a code change is followed only to a listed code when the list is known", () => {
    const inst = { symbol: "OLDCO.NS", name: "Old Co", isin: null };
    const changes = [change("OLDCO", "NEWCO", "2025-02-01", "New Co Ltd")];
    expect(symbolSwitchFor(inst, [], changes)).toEqual({ symbol: "NEWCO.NS", name: "New Co Ltd", from: "OLDCO.NS", date: "2025-02-01", via: "change" });
    expect(symbolSwitchFor(inst, [{ symbol: "OTHER", name: "Other", isin: "X" }], changes)).toBeNull();
  });

  test("names are tidied; unreadable stored JSON reads as nothing", () => {
    expect(tidyName("  New   Co Limited ")).toBe("New Co Ltd");
    expect(lastSymbolSwitch({ data: "{not json" })).toBeNull();
    expect(lastSymbolSwitch({ data: '{"symbol_history":[{"symbol":"A.NS"},{"symbol":"B.NS"}]}' })?.symbol).toBe("B.NS");
    expect(readTextSet("oops")).toEqual(new Set());
    expect(readTextSet('["a", 3, "b"]')).toEqual(new Set(["a", "b"]));
  });
});

describe("the demerger entitlement", () => {
  const d = DEMERGERS[0];

  test("the built-in list is found by the parent's ISIN", () => {
    expect(demergersFor("INE155A01022").map((x) => x.id)).toEqual(["tata-motors-2025"]);
    expect(demergersFor("INE000000000")).toEqual([]);
  });

  test("each lot before the record date gives new shares and part of its cost", () => {
    const txns = [
      txn("2023-05-02", "buy", 10, 4000, { folio: "F1" }),
      txn("2024-02-01", "buy", 20, 18_000),
      txn("2025-10-20", "buy", 5, 3000),
    ];
    const e = demergerEntitlement(lotInputs(txns), d)!;
    expect(e.held).toBe(30);
    expect(e.units).toBe(30);
    expect(e.costMoved).toBeCloseTo(22_000 * 0.3115);
    expect(e.costKept).toBeCloseTo(22_000 * (1 - 0.3115));
    expect(e.lots.map((l) => [l.units, l.acquired, l.folio])).toEqual([
      [10, "2023-05-02", "F1"],
      [20, "2024-02-01", null],
    ]);
    const rows = demergerRows(e, d);
    expect(rows[0]).toMatchObject({ side: "parent", type: "demerger_out", units: 0, price: 0.3115, date: "2025-10-14" });
    expect(rows[0].amount).toBeCloseTo(-e.costMoved);
    expect(rows[1]).toMatchObject({ side: "child", type: "demerger_in", units: 10, acquired: "2023-05-02", folio: "F1" });
    expect(rows[1].price).toBeCloseTo(124.6);
    expect(rows[0].note).toBe("Demerger: Tata Motors Ltd → Tata Motors Ltd, 1:1 on 2025-10-14; 31.15% of cost moved");
  });

  test("nothing is offered without a lot before the record date, or once applied", () => {
    expect(demergerEntitlement(lotInputs([txn("2025-10-14", "buy", 10, 4000)]), d)).toBeNull();
    const applied = [txn("2024-01-01", "buy", 10, 4000), txn("2025-10-14", "demerger_out", 0, -1246, { price: 0.3115 })];
    expect(demergerEntitlement(lotInputs(applied), d)).toBeNull();
  });
});
