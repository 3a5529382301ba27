import {
  fifoLots,
  gainOfLot,
  gainRule,
  longTermOn,
  ltcgExemption,
  realisedGains,
  slabRateForIncome,
  taxClassOf,
  unrealisedGains,
  yearTax,
  type GainRow,
  type LotInput,
  type TaxClass,
} from "./gains";

let id = 0;
const buy = (date: string, units: number, amount: number, folio: string | null = "F1"): LotInput => ({ id: ++id, date, type: "buy", units, amount, folio });
const sell = (date: string, units: number, proceeds: number, folio: string | null = "F1"): LotInput => ({ id: ++id, date, type: "sell", units: -units, amount: -proceeds, folio });

describe("holding periods and rates", () => {
  test.each<[TaxClass, string, string, string, string | number, boolean?]>([
    ["equity", "2023-01-15", "2024-01-15", "stcg_equity", 0.15],
    ["equity", "2023-01-15", "2024-01-16", "ltcg_equity", 0.1],
    ["equity", "2024-02-29", "2025-02-28", "stcg_equity", 0.2],
    ["equity", "2024-02-29", "2025-03-01", "ltcg_equity", 0.125],
    ["equity", "2022-01-01", "2024-07-22", "ltcg_equity", 0.1],
    ["equity", "2022-01-01", "2024-07-23", "ltcg_equity", 0.125],
    ["equity", "2024-03-01", "2024-07-22", "stcg_equity", 0.15],
    ["equity", "2024-03-01", "2024-07-23", "stcg_equity", 0.2],
    ["equity", "2015-01-01", "2018-03-31", "exempt", 0],
    ["debt", "2023-04-01", "2030-01-01", "slab", "slab"],
    ["debt", "2020-01-10", "2023-02-01", "ltcg_other", 0.2, true],
    ["debt", "2023-03-31", "2025-04-01", "ltcg_other", 0.125, false],
    ["debt", "2023-03-31", "2025-03-31", "slab", "slab"],
    ["other", "2023-06-01", "2025-03-31", "slab", "slab"],
    ["other", "2023-06-01", "2025-06-02", "ltcg_other", 0.125],
    ["listed_other", "2024-01-01", "2025-03-31", "slab", "slab"],
    ["listed_other", "2024-01-01", "2025-04-02", "ltcg_other", 0.125],
    ["foreign", "2020-01-01", "2022-01-02", "ltcg_other", 0.2, true],
    ["crypto", "2015-01-01", "2025-01-01", "vda", 0.3],
  ])("%s bought %s sold %s: %s at %s", (cls, b, s, head, rate, indexed) => {
    const rule = gainRule(cls, b, s);
    expect(rule.head).toBe(head);
    expect(rule.rate).toBe(rate);
    if (indexed !== undefined) expect(rule.indexed).toBe(indexed);
  });

  test("a gold fund turns long-term only under the new rules", () => {
    expect(longTermOn("other", "2023-06-01", "2025-03-01")).toBe("2025-06-02");
    expect(longTermOn("other", "2023-06-01", "2025-06-02")).toBeNull();
    expect(longTermOn("crypto", "2023-06-01", "2025-06-02")).toBeNull();
  });

  test.each([
    [{ kind: "stock", name: "X", category: "tax:debt" }, "debt"],
    [{ kind: "crypto", name: "BTC" }, "crypto"],
    [{ kind: "stock", name: "Apple", currency: "USD" }, "foreign"],
    [{ kind: "etf", name: "Gold BeES" }, "listed_other"],
    [{ kind: "etf", name: "Motilal Oswal S&P 500 Index ETF" }, "listed_other"],
    [{ kind: "etf", name: "Bharat Bond ETF April 2030" }, "debt"],
    [{ kind: "mf", name: "Alpha Arbitrage Fund", mf_category: "Hybrid Scheme - Arbitrage Fund" }, "equity"],
    [{ kind: "mf", name: "Alpha Gilt Fund", mf_category: "Debt Scheme - Gilt Fund" }, "debt"],
    [{ kind: "mf", name: "Alpha US Equity FoF", mf_category: "Other Scheme - FoF Overseas" }, "other"],
    [{ kind: "mf", name: "Alpha Treasury Advantage" }, "debt"],
    [{ kind: "mf", name: "Alpha Flexi Cap" }, "equity"],
  ])("%o is %s", (instrument, cls) => {
    expect(taxClassOf(instrument)).toBe(cls);
  });
});

describe("lots", () => {
  test("sales take the oldest units first within a folio", () => {
    const { open, sales } = fifoLots([buy("2020-01-01", 100, 10_000), buy("2021-01-01", 100, 20_000), sell("2022-01-01", 150, 45_000)]);
    expect(sales.map((s) => [s.buyDate, s.units, s.cost, s.proceeds])).toEqual([
      ["2020-01-01", 100, 10_000, 30_000],
      ["2021-01-01", 50, 10_000, 15_000],
    ]);
    expect(open).toEqual([{ date: "2021-01-01", units: 50, cost: 10_000, folio: "F1", unknownDate: false }]);
  });

  test.each<[string, (list: LotInput[]) => LotInput[]]>([
    ["in order", (list) => list],
    ["last first", (list) => [...list].reverse()],
    ["a same-day sale listed before its buy", (list) => [list[0], list[2], list[1], list[3]]],
  ])("transactions handed over %s are taken by date, then as entered", (_, arrange) => {
    const list = [buy("2020-01-01", 100, 10_000), buy("2021-01-01", 100, 20_000), sell("2021-01-01", 150, 45_000), sell("2022-01-01", 10, 4_000)];
    const given = arrange(list);
    const copy = [...given];
    const { open, sales } = fifoLots(given);
    expect(given).toEqual(copy);
    expect(sales.map((s) => [s.buyDate, s.sellDate, s.units])).toEqual([
      ["2020-01-01", "2021-01-01", 100],
      ["2021-01-01", "2021-01-01", 50],
      ["2021-01-01", "2022-01-01", 10],
    ]);
    expect(open.map((l) => l.units)).toEqual([40]);
  });

  test("a folio that still holds units never borrows from another; a sale beyond the holding is short", () => {
    const { sales, shortUnits } = fifoLots([buy("2020-01-01", 10, 1000, "A"), buy("2020-02-01", 100, 10_000, "B"), sell("2022-01-01", 30, 3000, "A")]);
    expect(sales.map((s) => [s.folio, s.units, s.unknownDate])).toEqual([
      ["A", 10, false],
      ["A", 20, true],
    ]);
    expect(shortUnits).toBeCloseTo(20, 9);
    expect(sales[1]).toMatchObject({ buyDate: "2022-01-01", cost: 0, proceeds: 2000 });
  });

  test("a demerger keeps the units and 68.85% of the cost", () => {
    const { open } = fifoLots([buy("2020-01-01", 100, 10_000), { id: ++id, date: "2023-01-01", type: "demerger_out", units: 0, amount: 0, folio: "F1", price: 0.3115 }]);
    expect(open[0].units).toBe(100);
    expect(open[0].cost).toBeCloseTo(6885, 9);
  });
});

describe("gains", () => {
  const slice = (proceedsPerUnit: number) => ({ buyDate: "2017-05-01", sellDate: "2019-06-01", units: 10, cost: 1000, proceeds: proceedsPerUnit * 10, folio: "", unknownDate: false });
  test.each([
    [140, 150, 1400, 0, true],
    [200, 150, 1500, 500, true],
    [200, null, 1000, 1000, false],
  ])("grandfathering: sold at %i with fair value %s", (price, fmv, adjCost, gain, grandfathered) => {
    const row = gainOfLot("equity", slice(price), fmv);
    expect(row.adjCost).toBe(adjCost);
    expect(row.gain).toBe(gain);
    expect(row.grandfathered).toBe(grandfathered);
    expect(row.fmvMissing).toBe(fmv === null);
  });

  test("indexation lifts the cost by the inflation index", () => {
    const row = gainOfLot("debt", { buyDate: "2020-01-10", sellDate: "2023-02-01", units: 1, cost: 100_000, proceeds: 130_000, folio: "", unknownDate: false }, null);
    expect(row.adjCost).toBeCloseTo((100_000 * 331) / 289, 9);
  });

  test("selling everything today turns the unrealised gain into the realised one", () => {
    const txns = [buy("2021-03-01", 100, 10_000), buy("2024-01-10", 50, 9000), sell("2024-06-01", 30, 5400)];
    const { open } = fifoLots(txns);
    const unrealised = unrealisedGains("equity", open, 210, "2026-12-16", null);
    const realisedAfter = realisedGains("equity", fifoLots([...txns, sell("2026-12-16", 120, 120 * 210)]).sales, null).filter((r) => r.sellDate === "2026-12-16");
    expect(unrealised.reduce((s, r) => s + r.gain, 0)).toBeCloseTo(realisedAfter.reduce((s, r) => s + r.gain, 0), 9);
    expect(unrealised.every((r) => r.longOn === null)).toBe(true);
  });
});

describe("a year's tax", () => {
  const row = (head: GainRow["head"], gain: number, rate: GainRow["rate"], sellDate = "2024-10-01"): GainRow => ({
    buyDate: "2020-01-01", sellDate, units: 1, cost: 0, adjCost: 0, proceeds: gain, gain, term: "long", head, rate,
    fy: 2024, grandfathered: false, indexed: false, fmvMissing: false, unknownDate: false, folio: "",
  });

  test("a short-term loss clears the dearer head first; the exemption then applies", () => {
    const t = yearTax([row("stcg_equity", -50_000, 0.2), row("slab", 30_000, "slab"), row("ltcg_equity", 200_000, 0.125)], 2024, 0.3);
    expect(t.heads.slab.taxable).toBe(0);
    expect(t.exemption).toEqual({ limit: 125_000, used: 125_000, left: 0 });
    expect(t.heads.ltcg_equity.taxable).toBe(55_000);
    expect(t.tax).toBeCloseTo(55_000 * 0.125, 9);
    expect(t.total).toBeCloseTo(t.tax * 1.04, 9);
  });

  test("crypto losses reduce nothing and exempt gains are never taxed", () => {
    const t = yearTax([row("vda", -10_000, 0.3), row("vda", 20_000, 0.3), row("exempt", 50_000, 0), row("stcg_equity", 10_000, 0.2)], 2024, 0.3);
    expect(t.heads.vda.taxable).toBe(20_000);
    expect(t.heads.exempt.taxable).toBe(0);
    expect(t.tax).toBeCloseTo(20_000 * 0.3 + 10_000 * 0.2, 9);
  });

  test("between heads of equal rate the loss goes where it saves the most tax", () => {
    // Slab at 12.5% and LTCG other at 12.5% tie; the loss must not land on LTCG equity's
    // exempt part, and either tie order must give the lowest tax of the two.
    const t = yearTax([row("stcg_equity", -100_000, 0.2), row("slab", 100_000, "slab"), row("ltcg_other", 100_000, 0.125)], 2024, 0.125);
    expect(t.tax).toBeCloseTo(100_000 * 0.125, 9);
    // Equal averages but different mixes: taking the loss from the head whose top rate is
    // higher saves more, whichever comes first in the list.
    const mixed = yearTax(
      [row("stcg_equity", -50_000, 0.2), row("ltcg_other", 50_000, 0.1), row("ltcg_other", 50_000, 0.2), row("slab", 100_000, "slab")],
      2024,
      0.15,
    );
    expect(mixed.tax).toBeCloseTo(50_000 * 0.1 + 100_000 * 0.15, 9);
  });
});

test.each([
  [2017, 0],
  [2018, 100_000],
  [2023, 100_000],
  [2024, 125_000],
  [2026, 125_000],
])("the long-term equity exemption of FY %i is %i", (fy, limit) => {
  expect(ltcgExemption(fy)).toBe(limit);
});

test.each([
  [400_000, 0],
  [400_001, 0.05],
  [800_000, 0.05],
  [1_200_000, 0.1],
  [1_600_000, 0.15],
  [2_000_000, 0.2],
  [2_400_000, 0.25],
  [2_400_001, 0.3],
])("a yearly income of %i is taxed at the margin at %s", (income, rate) => {
  expect(slabRateForIncome(income)).toBe(rate);
});
