import { parseIncome } from "./income";
import { propertyModel, type PropertyEntry, type PropertyValueRow } from "./property";
import {
  carryByYear,
  housePropertyTax,
  monthlyCarry,
  preConstructionInterest,
  propertyCash,
  propertyGain,
  propertyMoney,
  propertySummary,
  propertyYields,
} from "./propertyReturns";
import { entry, valuation } from "@/test/propertyEntries";

const rent = (amount: number, start: string, more: { end?: string; frequency?: string; data?: Record<string, unknown> } = {}) =>
  parseIncome({ id: 1, member_id: 1, kind: "rent", name: "Rent", amount, frequency: more.frequency ?? "monthly", start, end_date: more.end ?? null, data: JSON.stringify(more.data ?? {}) });

// Interest-only home loans: a year of payments carries exactly principal × rate of interest
// when the year it covers has 365 days.
const interestOnly = (principal: number, disbursed: string, months = 240) => ({
  kind: "Home loan",
  principal,
  rate: 8,
  repayment: "interest_only",
  disbursed_on: disbursed,
  months,
});

function model(
  data: Record<string, unknown>,
  parts: { entries?: PropertyEntry[]; values?: PropertyValueRow[]; loans?: Record<string, unknown>[]; rents?: ReturnType<typeof rent>[] } = {},
) {
  return propertyModel(data, {
    entries: parts.entries ?? [],
    values: parts.values ?? [],
    loans: (parts.loans ?? []).map((d, i) => ({ id: i + 1, name: "Loan", data: d })),
    rents: parts.rents ?? [],
  });
}

describe("income from house property", () => {
  const letOut = model(
    { kind: "Apartment", use: "let_out" },
    {
      entries: [entry("purchase", "2020-01-01", 6_000_000), entry("property_tax", "2025-06-01", 12_000)],
      loans: [interestOnly(5_000_000, "2025-01-05")],
      rents: [rent(30_000, "2025-04-01")],
    },
  );

  test("a let-out flat: 3,60,000 rent, 12,000 property tax and 4,00,000 interest make a loss of 1,56,400", () => {
    const old = housePropertyTax(letOut, 2025, "old");
    expect(Object.keys(old)).toEqual([
      "fy", "regime", "use", "rent", "municipalTax", "standardDeduction", "interest", "preConstruction",
      "interestAllowed", "income", "setOff", "carryForward", "principal80c", "stampDuty80c", "notApplicable",
    ]);
    expect(old).toMatchObject({ rent: 360_000, municipalTax: 12_000, notApplicable: null });
    expect(old.standardDeduction).toBeCloseTo(104_400, 6);
    expect(old.interest).toBeCloseTo(400_000, 6);
    expect(old.income).toBeCloseTo(-156_400, 6);
    expect(old.setOff).toBeCloseTo(156_400, 6);
    expect(old.carryForward).toBeCloseTo(0, 6);
    const regimeNew = housePropertyTax(letOut, 2025, "new");
    expect(regimeNew.income).toBeCloseTo(-156_400, 6);
    expect([regimeNew.setOff, regimeNew.carryForward]).toEqual([0, 0]);
  });

  test("a let-out loss above 2,00,000 carries the rest forward (old regime)", () => {
    const bigger = { ...letOut, loans: [interestOnly(8_000_000, "2025-01-05")] };
    const t = housePropertyTax(bigger, 2025, "old");
    expect(t.income).toBeCloseTo(348_000 - 104_400 - 640_000, 6);
    expect(t.setOff).toBe(200_000);
    expect(t.carryForward).toBeCloseTo(396_400 - 200_000, 6);
  });

  test("a self-occupied home: 2,60,000 of interest allows 2,00,000 under the old regime, nothing under the new", () => {
    const home = model({ kind: "House" }, { entries: [entry("purchase", "2020-01-01", 6_000_000)], loans: [interestOnly(3_250_000, "2025-01-05")] });
    const old = housePropertyTax(home, 2025, "old");
    expect(old.interest).toBeCloseTo(260_000, 6);
    expect(old).toMatchObject({ use: "self_occupied", interestAllowed: 200_000, income: -200_000, setOff: 200_000 });
    expect(housePropertyTax(home, 2025, "new")).toMatchObject({ interestAllowed: 0, income: -0, setOff: 0, principal80c: 0 });
  });

  test("interest paid before completion is claimed in fifths over five years", () => {
    // Repaid within a year, all before 1 April 2024: 18,75,000 × 8 % = 1,50,000.
    const loans = [interestOnly(1_875_000, "2022-04-05", 12)];
    expect([2023, 2024, 2025, 2028, 2029].map((fy) => Math.round(preConstructionInterest(loans, "2024-06-01", fy)))).toEqual([0, 30_000, 30_000, 30_000, 0]);
    expect(preConstructionInterest(loans, null, 2024)).toBe(0);
    expect(preConstructionInterest([{ ...loans[0], kind: "Car loan" }], "2024-06-01", 2024)).toBe(0);
    const house = model({ kind: "House", completed_on: "2024-06-01" }, { loans });
    const tax = housePropertyTax(house, 2024, "old");
    expect(tax.interest).toBe(0);
    expect(tax.preConstruction).toBeCloseTo(30_000, 6);
    expect(tax.interestAllowed).toBeCloseTo(30_000, 6);
  });

  test("land and unfinished homes are not house property; stamp duty on a home still counts under 80C", () => {
    const stamp = [entry("purchase", "2025-05-01", 4_000_000), entry("stamp_registration", "2025-05-01", 280_000)];
    const plot = housePropertyTax(model({ kind: "Plot", use: "vacant" }, { entries: stamp }), 2025, "old");
    expect(plot).toMatchObject({ income: 0, stampDuty80c: 0, notApplicable: expect.stringMatching(/^A plot isn't taxed/) });
    const letPlot = housePropertyTax(model({ kind: "Agricultural land", use: "let_out" }, { entries: stamp, rents: [rent(10_000, "2025-04-01")] }), 2025, "old");
    expect(letPlot).toMatchObject({ rent: 120_000, stampDuty80c: 0, notApplicable: null });
    expect(letPlot.income).toBeCloseTo(84_000, 6);
    const flat = model({ kind: "Apartment", use: "under_construction", ownership_pct: 50 }, { entries: stamp, loans: [interestOnly(3_000_000, "2025-01-05")] });
    expect(housePropertyTax(flat, 2025, "old")).toMatchObject({ interest: 0, principal80c: 0, stampDuty80c: 140_000, notApplicable: expect.stringMatching(/^Still being built/) });
    expect(housePropertyTax(flat, 2025, "new").stampDuty80c).toBe(0);
    const unfinished = model({ kind: "House", use: "self_occupied", completed_on: "2026-06-01" }, { entries: stamp });
    expect(housePropertyTax(unfinished, 2025, "old").notApplicable).toMatch(/^Still being built/);
    expect(housePropertyTax(unfinished, 2026, "old").notApplicable).toBeNull();
  });
});

describe("capital gain on a sale", () => {
  const bought = (date: string, price: number, extra: PropertyEntry[] = [], data: Record<string, unknown> = {}) =>
    model(data, { entries: [entry("purchase", date, price), ...extra] });

  test("bought in 1995 with a value of 20,00,000 on 1 April 2001: that value is indexed from FY 2001-02", () => {
    const g = propertyGain(bought("1995-06-01", 1_000_000, [entry("improvement", "1999-01-01", 300_000)], { fmv_2001: 2_000_000 }), 0.3, { date: "2025-06-01", price: 12_000_000 })!;
    expect(g).toMatchObject({ long: true, cost: 2_000_000, netSale: 12_000_000, gain: 10_000_000 });
    expect(g.indexedCost).toBeCloseTo(7_520_000, 6);
    expect(g.taxFlat).toBeCloseTo(1_300_000, 6);
    expect(g.taxIndexed!).toBeCloseTo(931_840, 6);
    expect(g).toMatchObject({ chosen: "indexed", tax: g.taxIndexed });
  });

  test.each([
    // 23 months: short-term, at the slab with cess.
    ["2023-01-01", 5_000_000, "2024-12-01", 6_000_000, { long: false, chosen: "slab", tax: 312_000, taxIndexed: null }],
    // Bought 2018 (index 280), sold 2025 (376): indexation wins on a modest gain…
    ["2018-06-01", 5_000_000, "2025-06-01", 8_000_000, { long: true, chosen: "indexed", tax: 267_428.57, taxFlat: 390_000 }],
    // …and 12.5 % flat on a large one.
    ["2018-06-01", 5_000_000, "2025-06-01", 20_000_000, { long: true, chosen: "flat", tax: 1_950_000, taxIndexed: 2_763_428.57 }],
    // Sold before 23 Jul 2024 (index 363): 20 % with indexation only.
    ["2018-06-01", 5_000_000, "2024-07-22", 8_000_000, { long: true, chosen: "indexed", tax: 315_714.29, taxFlat: 315_714.29 }],
    // Bought after the change: no indexation at all.
    ["2024-08-01", 5_000_000, "2027-01-01", 6_000_000, { long: true, chosen: "flat", tax: 130_000, taxIndexed: null }],
    // A loss is taxed at nothing.
    ["2018-06-01", 5_000_000, "2025-06-01", 4_000_000, { long: true, chosen: "flat", tax: 0 }],
  ])("bought %s for %d, sold %s for %d", (buy, price, sell, at, want) => {
    const g = propertyGain(bought(buy, price), 0.3, { date: sell, price: at })!;
    for (const [k, v] of Object.entries(want)) {
      if (typeof v === "number") expect(g[k as keyof typeof g], k).toBeCloseTo(v, 2);
      else expect(g[k as keyof typeof g], k).toBe(v);
    }
  });

  test("exactly 24 months is still short-term; loan interest and upkeep never enter the cost", () => {
    const m = model({}, { entries: [entry("purchase", "2023-01-01", 5_000_000), entry("maintenance", "2023-02-01", 5000)], loans: [interestOnly(3_000_000, "2023-01-01")] });
    expect(propertyGain(m, 0.3, { date: "2025-01-01", price: 6_000_000 })).toMatchObject({ long: false, cost: 5_000_000 });
    expect(propertyGain(m, 0.3, { date: "2025-01-02", price: 6_000_000 })?.long).toBe(true);
  });

  test("the recorded sale with its costs, for the owner's share; nothing without a sale or a purchase", () => {
    const sold = bought("2015-01-01", 4_000_000, [entry("sale", "2025-01-01", 10_000_000), entry("sale_cost", "2025-01-01", 200_000)], { ownership_pct: 50 });
    expect(propertyGain(sold, 0.3)).toMatchObject({ sellDate: "2025-01-01", buyDate: "2015-01-01", netSale: 4_900_000, cost: 2_000_000, gain: 2_900_000 });
    expect(propertyGain(bought("2015-01-01", 1), 0.3)).toBeNull();
    expect(propertyGain(model({}), 0.3, { date: "2025-01-01", price: 1 })).toBeNull();
  });
});

describe("summary, carry and yields", () => {
  const base = {
    entries: [
      entry("purchase", "2020-01-01", 1_000_000),
      entry("maintenance", "2020-02-01", 1000, { frequency: "monthly" }),
      entry("property_tax", "2020-04-01", 9000, { frequency: "quarterly" }),
    ],
    values: [valuation("2025-01-01", 1_500_000)],
    rents: [rent(5000, "2020-02-01", { data: { raises: [{ from: "2024-02-01", amount: 6000 }], deposit: 20_000 } })],
  };

  test("without loans the return on own money is the property's return", () => {
    const s = propertySummary(model({}, base), "2025-01-01");
    expect(s).toMatchObject({ value: 1_500_000, capital: 1_000_000, maintenance: 60_000, loanOutstanding: 0, equity: 1_500_000, interestPaid: 0, sale: null });
    expect(s.running).toBe(60_000 + 20 * 9000);
    expect(s.otherUpkeep).toBe(20 * 9000);
    expect(s.rent).toBe(48 * 5000 + 12 * 6000);
    // Worked independently (actual/365 bisection over the same 182 dated flows).
    expect(s.propertyXirr!).toBeCloseTo(0.0971204650, 8);
    expect(s.equityXirr).toBe(s.propertyXirr);
  });

  test("a loan adds interest and fees to the all-in cost and leverages the return on own money", () => {
    const loan = { kind: "Home loan", principal: 800_000, rate: 8, start: "2020-02-01", months: 240, charges: [{ kind: "processing_fee", date: "2020-01-01", amount: 10_000 }] };
    const s = propertySummary(model({}, { ...base, loans: [loan] }), "2025-01-01");
    expect(s.loanCharges).toBe(10_000);
    expect(s.interestPaid).toBeGreaterThan(250_000);
    expect(s.allInCost).toBeCloseTo(s.totalCost + s.interestPaid + 10_000, 6);
    expect(s.loanOutstanding).toBeGreaterThan(600_000);
    expect(s.equity).toBeCloseTo(1_500_000 - s.loanOutstanding, 6);
    expect(s.equityXirr!).toBeGreaterThan(s.propertyXirr!);
  });

  test("once sold: nothing left, the sale closes the flows", () => {
    const sold = { ...base, entries: [...base.entries, entry("sale", "2024-06-01", 1_400_000), entry("sale_cost", "2024-06-01", 20_000)] };
    const s = propertySummary(model({ ownership_pct: 50 }, sold), "2025-01-01");
    expect(s).toMatchObject({ value: 0, equity: 0, loanOutstanding: 0, sale: { date: "2024-06-01", price: 1_400_000, costs: 20_000 } });
    expect(s.capital).toBe(500_000);
    expect(propertyCash(model({ ownership_pct: 50 }, sold), "2025-01-01")).toEqual([
      { date: "2020-01-01", amount: 500_000 },
      { date: "2024-06-01", amount: -690_000 },
    ]);
    const money = propertyMoney(model({ ownership_pct: 50 }, sold), "2025-01-01");
    expect(money.filter((f) => f.amount < -6000)).toEqual([{ date: "2024-06-01", amount: -690_000 }]);
    expect(money.filter((f) => f.amount === -6000).pop()!.date).toBe("2024-06-01");
  });

  test("a month's carry spreads a quarterly property tax of 9,000 as 3,000", () => {
    const loan = { kind: "Home loan", principal: 800_000, rate: 8, start: "2020-02-01", months: 240 };
    const c = monthlyCarry(model({}, { ...base, loans: [loan] }), "2024-05");
    expect(c.rent).toBe(6000);
    expect(c.upkeep).toBe(1000 + 3000);
    expect(c.emi).toBeCloseTo(6691.5, 1);
    expect(c.net).toBeCloseTo(6000 - c.emi - 4000, 6);
    expect(c.emiCovered).toBeCloseTo(6000 / c.emi, 6);
    expect(monthlyCarry(model({}, base), "2019-05")).toEqual({ rent: 0, emi: 0, interest: 0, upkeep: 0, net: 0, emiCovered: null });
  });

  test("carry by financial year, newest first", () => {
    const years = carryByYear(model({}, base), "2021-03-31");
    expect(years.map((y) => y.fy)).toEqual([2020, 2019]);
    expect(years[0]).toMatchObject({ rent: 60_000, upkeep: 12_000 + 36_000, emi: 0, emiCovered: null });
    expect(years[1]).toMatchObject({ rent: 10_000, upkeep: 2000 });
  });

  test("yields, growth, occupancy and figures per square foot", () => {
    const y = propertyYields(model({ ownership_pct: 50 }, base), "2025-02-01", 1000);
    expect(y.annualRent).toBe(72_000);
    expect(y.annualUpkeep).toBe(6000 + 18_000);
    expect(y.grossYield).toBeCloseTo(72_000 / 750_000, 6);
    expect(y.netYield).toBeCloseTo(48_000 / 750_000, 6);
    expect(y.yieldOnCost).toBeCloseTo(48_000 / 500_000, 6);
    expect(y.appreciation).toBeCloseTo(1.5 ** (1 / (1858 / 365.25)) - 1, 6);
    expect(y.rentGrowth).toBeCloseTo(1.2 ** (1 / (1827 / 365.25)) - 1, 6);
    expect([y.occupancyPct, y.vacantMonths, y.deposit]).toEqual([1, 0, 20_000]);
    expect(y.perArea).toEqual({ cost: 1000, value: 1500, rent: 6 });
  });

  test("rent but no valuation and no entries: worth nothing, no yield", () => {
    const y = propertyYields(model({}, { rents: [rent(5000, "2024-01-01")] }), "2025-01-01", null);
    expect(y).toMatchObject({ value: 0, annualRent: 60_000, grossYield: null, netYield: null, yieldOnCost: null, appreciation: null, perArea: null });
  });
});
