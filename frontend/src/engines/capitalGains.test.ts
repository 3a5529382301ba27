import {
  familyGains,
  fyMonths,
  memberSlab,
  memberYearGains,
  positionGains,
  taxIfSoldToday,
  yearlyIncomeByMember,
  type GainsInstrument,
  type HoldingTxn,
} from "./capitalGains";
import { parseIncome } from "./income";

let nextId = 0;
const txn = (date: string, units: number, rupees: number, extra: Partial<HoldingTxn> = {}): HoldingTxn => ({
  id: ++nextId,
  instrument_id: 1,
  member_id: 1,
  date,
  type: units > 0 ? "buy" : "sell",
  units,
  price: null,
  amount_minor: Math.round(Math.sign(units) * rupees * 100),
  folio: null,
  ...extra,
});
const fund = (extra: Partial<GainsInstrument> = {}): GainsInstrument => ({ id: 1, kind: "mf", name: "Alpha Flexi Cap Fund", currency: "INR", category: null, ...extra });
const noRates = () => 0;

describe("memberSlab", () => {
  test.each([
    [{ tax_slab: 0.2 }, 0, { rate: 0.2, assumed: false, basis: "set" }],
    [{ tax_slab: 0 }, 5_000_000, { rate: 0, assumed: false, basis: "set" }],
    [{ tax_slab: null }, 900_000, { rate: 0.1, assumed: true, basis: "income" }],
    [{}, 300_000, { rate: 0, assumed: true, basis: "income" }],
    [{ tax_slab: null }, 0, { rate: 0.3, assumed: true, basis: "default" }],
  ])("%j with income %d", (member, income, slab) => {
    expect(memberSlab(member, income)).toEqual(slab);
  });
});

describe("positionGains", () => {
  test("open lots are valued at the position's price, realised sales keep their year", () => {
    const g = positionGains(
      fund(),
      1,
      [txn("2023-05-10", 100, 10_000), txn("2024-05-10", 100, 12_000), txn("2024-06-01", -50, 7_000)],
      { units: 150, value: 22_500 },
      noRates,
      "2025-03-31",
    );
    expect(g.key).toBe("1:1");
    expect(g.cls).toBe("equity");
    expect(g.realised).toHaveLength(1);
    expect(g.realised[0]).toMatchObject({ units: 50, cost: 5_000, proceeds: 7_000, gain: 2_000, head: "ltcg_equity", fy: 2024 });
    expect(g.open.map((r) => [r.buyDate, r.units, r.cost, r.proceeds, r.term, r.longOn])).toEqual([
      ["2023-05-10", 50, 5_000, 7_500, "long", null],
      ["2024-05-10", 100, 12_000, 15_000, "short", "2025-05-11"],
    ]);
  });

  test("without a price nothing is unrealised; sold units with no purchase are counted", () => {
    const g = positionGains(fund(), 1, [txn("2024-06-01", -5, 500)], { units: 0, value: 0 }, noRates, "2025-03-31");
    expect(g.open).toEqual([]);
    expect(g.shortUnits).toBe(5);
    expect(g.realised[0]).toMatchObject({ cost: 0, proceeds: 500, unknownDate: true });
    expect(positionGains(fund(), 1, [txn("2024-06-01", 5, 500)], undefined, noRates, "2025-03-31").open).toEqual([]);
  });

  test("foreign amounts and the 2018 value are converted at each date's rate", () => {
    const rates: Record<string, number> = { "2018-01-31": 64, "2017-03-01": 66, "2019-06-03": 70 };
    const share = fund({ kind: "stock", name: "Apple", currency: "USD", category: "tax:equity", fmv_2018: 150 });
    const g = positionGains(
      share,
      1,
      [txn("2017-03-01", 10, 1_000), txn("2019-06-03", -10, 2_000)],
      { units: 0, value: 0 },
      (c, d) => (c === "USD" ? rates[d] ?? 0 : 0),
      "2025-03-31",
    );
    // Cost 66,000; proceeds 1,40,000; the 2018 value 10 × 150 × 64 = 96,000 lifts the cost.
    expect(g.realised[0]).toMatchObject({ cost: 66_000, proceeds: 140_000, adjCost: 96_000, grandfathered: true });
  });

  test("an equity fund bought in 2017 without its 2018 value is flagged", () => {
    const g = positionGains(fund(), 1, [txn("2017-05-01", 10, 1_000)], { units: 10, value: 2_000 }, noRates, "2025-03-31");
    expect(g.open[0].fmvMissing).toBe(true);
    expect(g.open[0].adjCost).toBe(1_000);
  });
});

describe("the family's year", () => {
  const positions = () =>
    familyGains(
      [fund(), fund({ id: 2, kind: "mf", name: "Beta Liquid Fund" })],
      [
        txn("2024-04-10", 100, 100_000),
        txn("2024-10-10", -100, 50_000), // a short-term equity loss of 50,000
        txn("2024-05-01", 10, 10_000, { instrument_id: 2 }),
        txn("2024-12-01", -10, 40_000, { instrument_id: 2 }), // a slab gain of 30,000
        txn("2024-05-01", 10, 10_000, { instrument_id: 2, member_id: 2 }),
        txn("2024-12-01", -10, 11_000, { instrument_id: 2, member_id: 2 }),
        txn("2024-05-01", 10, 10_000, { instrument_id: 9 }), // no such instrument
      ],
      (key) => (key === "1:1" ? { units: 0, value: 0 } : null),
      noRates,
      "2025-03-31",
    );

  test("every instrument and member with transactions, in order of first appearance", () => {
    expect(positions().map((p) => [p.key, p.cls])).toEqual([
      ["1:1", "equity"],
      ["2:1", "debt"],
      ["2:2", "debt"],
    ]);
  });

  test("one member's realised rows of the year carry their holding's key and are taxed together", () => {
    const { rows, year } = memberYearGains(positions(), 1, 2024, 0.3);
    expect(rows.map((r) => [r.key, r.gain])).toEqual([
      ["1:1", -50_000],
      ["2:1", 30_000],
    ]);
    expect(year.total).toBe(0);
    expect(memberYearGains(positions(), 1, 2023, 0.3).rows).toEqual([]);
  });

  test("selling today costs nothing while the year's booked losses absorb the gain", () => {
    const { rows } = memberYearGains(positions(), 1, 2024, 0.3);
    const open = positionGains(fund(), 1, [txn("2024-04-01", 10, 10_000)], { units: 10, value: 25_000 }, noRates, "2025-03-31").open;
    expect(open[0].gain).toBe(15_000);
    expect(taxIfSoldToday(rows, open, 2024, 0.3)).toBe(0);
    // Without the losses the 15,000 short-term gain pays 20% and cess.
    expect(taxIfSoldToday([], open, 2024, 0.3)).toBeCloseTo(15_000 * 0.2 * 1.04, 6);
  });
});

describe("yearly income", () => {
  test("a financial year runs April to March", () => {
    expect(fyMonths(2025)).toEqual(["2025-04", "2025-05", "2025-06", "2025-07", "2025-08", "2025-09", "2025-10", "2025-11", "2025-12", "2026-01", "2026-02", "2026-03"]);
  });

  test("each member's income of the current year; rows without a member are left out", () => {
    const row = (id: number, member_id: number | null, amount: number, frequency: string, start: string) =>
      parseIncome({ id, member_id, kind: "salary", name: "Pay", amount, frequency, start, end_date: null, data: null });
    const income = yearlyIncomeByMember(
      [row(1, 1, 75_000, "monthly", "2020-01-01"), row(2, 1, 50_000, "once", "2025-06-15"), row(3, 2, 10_000, "monthly", "2026-01-01"), row(4, null, 1, "monthly", "2020-01-01")],
      "2025-08-20",
    );
    expect(Object.fromEntries(income)).toEqual({ 1: 950_000, 2: 30_000 });
    expect(memberSlab({}, income.get(1)!)).toEqual({ rate: 0.1, assumed: true, basis: "income" });
  });
});
