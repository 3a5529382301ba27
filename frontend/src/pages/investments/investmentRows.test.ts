import { describe, expect, it } from "vitest";
import {
  categoryShort,
  investmentType,
  matchesSearch,
  clickSort,
  positionKindText,
  openingStatsSteps,
  positionStats,
  sortPositions,
  type Sort,
} from "./investmentRows";
import { position } from "./testPositions";
import { xirr } from "@/engines/xirr";

describe("investmentType", () => {
  it.each([
    ["a rupee share", { instrument: { kind: "stock" } }, "stocks"],
    ["a rupee ETF", { instrument: { kind: "etf" } }, "stocks"],
    ["crypto in rupees", { instrument: { kind: "crypto" } }, "stocks"],
    ["an equity fund", { instrument: { kind: "mf" }, bucket: "mf_equity" as const }, "eq"],
    ["a fund in the debt bucket", { instrument: { kind: "mf" }, bucket: "mf_debt" as const }, "debt"],
    ["a USD ETF", { instrument: { kind: "etf", currency: "USD" } }, "intl"],
    ["crypto in dollars", { instrument: { kind: "crypto", currency: "USD" } }, "intl"],
  ])("%s", (_, patch, want) => {
    expect(investmentType(position(patch))).toBe(want);
  });
});

describe("categoryShort", () => {
  it.each([
    ["Equity Scheme - Flexi Cap Fund", "Flexi Cap"],
    ["Debt Scheme - Banking and PSU Fund", "Banking and PSU"],
    ["Other Scheme - FoF Overseas", "FoF Overseas"],
    ["Solution Oriented Scheme-Retirement Fund", "Retirement"],
    ["Other Scheme - Index Funds", "Index"],
    ["Equity Scheme - Sectoral/ Thematic", "Sectoral/ Thematic"],
    ["ELSS", "ELSS"],
    ["Equity Scheme - ", null],
    ["", null],
    [null, null],
  ])("%s", (input, want) => {
    expect(categoryShort(input)).toBe(want);
  });
});

describe("positionKindText", () => {
  it.each([
    ["fund with a scheme category", { kind: "mf", mf_category: "Equity Scheme - Large Cap Fund", category: "tax:debt" }, "Mutual fund · Large Cap"],
    ["fund with only its own category", { kind: "mf", category: "Hybrid Scheme - Arbitrage Fund" }, "Mutual fund · Arbitrage"],
    ["fund without a category", { kind: "mf" }, "Mutual fund"],
    ["NSE share by suffix", { symbol: "INFY.NS" }, "Share · NSE"],
    ["BSE share by suffix", { symbol: "500325.BO" }, "Share · BSE"],
    ["other suffix kept", { symbol: "VOD.L", currency: "GBP" }, "Share · L"],
    ["stored exchange wins", { symbol: "INFY.NS", exchange: "NSI" }, "Share · NSI"],
    ["ETF by kind", { kind: "etf", symbol: "VT", currency: "USD" }, "ETF · US"],
    ["ETF by the word in its name", { name: "Nippon India ETF Gold BeES", symbol: "GOLDBEES.NS" }, "ETF · NSE"],
    ["BeES in the name", { name: "Nifty BeES", symbol: "NIFTYBEES.NS" }, "ETF · NSE"],
    ["no word ETF inside another", { name: "Fetfield Ltd", symbol: "FET.NS" }, "Share · NSE"],
    ["crypto", { kind: "crypto", symbol: "BTC-INR" }, "Crypto"],
    ["share with nothing known", {}, "Share"],
  ])("%s", (_, instrument, want) => {
    expect(positionKindText(position({ instrument }))).toBe(want);
  });
});

describe("positionStats", () => {
  const today = "2026-12-16";
  const bought = (date: string, amount: number) => ({ date, amount: -amount });

  it("sums open and sold rows, realised gains for sold ones, dividends of open ones only", () => {
    const open = position({ invested: 1000, value: 1500, dayChange: 20, dividends: 50, flows: [bought("2025-12-16", 1000)] });
    const sold = position({
      closed: true,
      invested: 0,
      value: 0,
      realized: 300,
      dividends: 40,
      flows: [bought("2024-12-16", 1000), { date: "2025-12-16", amount: 1300 }],
    });
    const s = positionStats([open, sold], today);
    expect(s).toMatchObject({ count: 2, invested: 1000, value: 1500, gain: 800, day: 20, dividends: 50 });
    expect(s.xirr).toBeGreaterThan(0.3);
    expect(s.xirr).toBeLessThan(0.5);
  });

  it.each([
    ["no rows", [], null],
    ["one flow and no value", [position({ value: 0, closed: true, flows: [bought("2025-01-01", 100)] })], null],
    ["one flow plus today's value", [position({ value: 110, flows: [bought("2025-12-16", 100)] })], 0.1],
  ])("XIRR with %s", (_, rows, want) => {
    const x = positionStats(rows, today).xirr;
    if (want === null) expect(x).toBeNull();
    else expect(x).toBeCloseTo(want, 3);
  });

  it("gives holdings that trade on the same days the XIRR of all their flows", () => {
    const sip = (amount: number) => ["2022-01-05", "2022-02-05", "2023-03-05", "2024-07-05"].map((d) => bought(d, amount));
    const rows = [
      position({ invested: 4000, value: 5200, flows: sip(1000) }),
      position({ invested: 2000, value: 2300, flows: [...sip(500), { date: "2024-07-05", amount: 300 }] }),
      position({ closed: true, invested: 0, value: 0, realized: 90, flows: [bought("2022-02-05", 700), { date: "2025-01-05", amount: 790 }] }),
    ];
    const every = [...rows.flatMap((r) => r.flows), { date: today, amount: 7500 }];
    expect(positionStats(rows, today).xirr).toBeCloseTo(xirr(every)!, 9);
  });

  it("gives each set of rows its own totals, on any day, however often asked", () => {
    const a = position({ invested: 100, value: 110, flows: [bought("2025-12-16", 100)] });
    const b = position({ invested: 200, value: 180, flows: [bought("2025-12-16", 200)] });
    const c = position({ invested: 50, value: 50, flows: [bought("2025-12-16", 50)] });
    const sums = () => [[a], [a, b], [a, c], [a, b, c], [b, a]].map((rows) => positionStats(rows, today).value);
    expect(sums()).toEqual([110, 290, 160, 340, 290]);
    expect(sums()).toEqual([110, 290, 160, 340, 290]);
    expect(positionStats([a, b], today)).toBe(positionStats([a, b], today));
    // The list's order and the model's are one set, worked out once.
    expect(positionStats([c, b, a], today)).toBe(positionStats([a, c, b], today));
    // A year later the same holdings have another XIRR.
    expect(positionStats([a], "2026-12-16").xirr).not.toBeCloseTo(positionStats([a], "2027-12-16").xirr!, 3);
  });
});

describe("the totals the list opens with", () => {
  const today = "2026-12-16";
  it("are worked out a set a step (each type's open rows, then every open row), so the list's first render finds them kept", () => {
    let reads = 0;
    // A row that counts each time its flows are summed.
    const counted = (patch: Parameters<typeof position>[0]) => {
      const p = position({ invested: 100, value: 120, flows: [{ date: "2025-12-16", amount: -100 }], ...patch });
      const flows = p.flows;
      Object.defineProperty(p, "flows", { get: () => ((reads += 1), flows) });
      return p;
    };
    const share = counted({ instrument: { kind: "stock" } });
    const fundA = counted({ instrument: { kind: "mf" }, bucket: "mf_equity" });
    const fundB = counted({ instrument: { kind: "mf" }, bucket: "mf_equity", value: 90 });
    const sold = counted({ instrument: { kind: "mf" }, bucket: "mf_debt", closed: true, value: 0, invested: 0 });
    const steps = openingStatsSteps([fundA, share, sold, fundB], today);
    let taken = 0;
    for (let r = steps.next(); !r.done; r = steps.next()) taken += 1;
    // The shares and the equity funds; the only debt fund is sold.
    expect(taken).toBe(2);
    reads = 0;
    const kept = [[share], [fundB, fundA], [fundB, share, fundA]].map((rows) => positionStats(rows, today).value);
    expect(kept).toEqual([120, 210, 330]);
    expect(reads).toBe(0);
  });
});

describe("sorting and search", () => {
  const names: Record<number, string> = { 1: "Asha", 2: "Ravi" };
  const member = (id: number) => names[id] ?? "";
  const rows = [
    position({ key: "a", instrument: { name: "beta Fund" }, xirr: 0.05, memberId: 2 }),
    position({ key: "b", instrument: { name: "Alpha" }, xirr: null, memberId: 1 }),
    position({ key: "c", instrument: { name: "gamma" }, xirr: -0.2, memberId: 1 }),
    position({ key: "d", instrument: { name: "Delta" }, closed: true, realized: 500, value: 0, invested: 0, memberId: 2 }),
  ];
  const keys = (sort: Sort) => sortPositions(rows, sort, member).map((p) => p.key);

  it.each<[Sort, string[]]>([
    [{ key: "name", dir: "asc" }, ["b", "a", "d", "c"]],
    [{ key: "xirr", dir: "desc" }, ["a", "c", "b", "d"]],
    [{ key: "gain", dir: "desc" }, ["d", "a", "b", "c"]],
    [{ key: "holder", dir: "asc" }, ["b", "c", "a", "d"]],
  ])("%o", (sort, want) => {
    expect(keys(sort)).toEqual(want);
  });

  it.each<[Sort, Sort["key"], Sort]>([
    [{ key: "value", dir: "desc" }, "value", { key: "value", dir: "asc" }],
    [{ key: "value", dir: "desc" }, "name", { key: "name", dir: "asc" }],
    [{ key: "name", dir: "asc" }, "holder", { key: "holder", dir: "asc" }],
    [{ key: "name", dir: "asc" }, "xirr", { key: "xirr", dir: "desc" }],
  ])("from %o a click on %s gives %o", (from, key, want) => {
    expect(clickSort(from, key)).toEqual(want);
  });

  it.each([
    ["INE", true],
    ["12345/67", true],
    ["hdfc", true],
    ["HDFCBANK", true],
    ["  ", true],
    ["icici", false],
  ])("search %j", (text, want) => {
    const p = position({ folio: "12345/67", instrument: { name: "HDFC Bank", symbol: "HDFCBANK.NS", isin: "INE040A01034" } });
    expect(matchesSearch(p, text)).toBe(want);
  });
});
