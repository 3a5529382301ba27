import {
  amountInMonth,
  escalationRaises,
  incomeByMonth,
  monthlyRent,
  nextRaise,
  occupancy,
  occurrences,
  parseIncome,
  rentReceipts,
  rentSteps,
  type IncomeRowLike,
} from "./income";

let nextId = 1;
const income = (fields: Partial<IncomeRowLike> & { data?: unknown }) =>
  parseIncome({ id: nextId++, member_id: 1, kind: "salary", name: "Pay", amount: 100_000, frequency: "monthly", start: "2024-04-01", end_date: null, data: "{}", ...fields });

describe("amounts by month", () => {
  test("a raise takes effect from its date", () => {
    const pay = income({ data: JSON.stringify({ raises: [{ from: "2025-04-01", amount: 110_000 }] }) });
    expect(amountInMonth(pay, "2025-03")).toBe(100_000);
    expect(amountInMonth(pay, "2025-04")).toBe(110_000);
  });

  test("a quarterly income from 31 January falls due at month ends", () => {
    expect(occurrences(income({ frequency: "quarterly", start: "2025-01-31" }), "2025-12-31")).toEqual(["2025-01-31", "2025-04-30", "2025-07-31", "2025-10-31"]);
  });

  test.each([
    ["an override of 0 skips the month", { "2025-05": 0 }, "2025-05", 0, true],
    ["an override wins even when nothing falls due", { "2025-06": 25_000 }, "2025-06", 25_000, true],
    ["no override: the regular amount", {}, "2025-05", 60_000, false],
  ])("%s", (_name, overrides, month, total, corrected) => {
    const rent = income({ kind: "rent", amount: 60_000, frequency: "quarterly", start: "2025-02-01", data: JSON.stringify({ overrides }) });
    const byMonth = incomeByMonth([rent], [month]).get(month)!;
    expect(byMonth.total).toBe(total);
    expect(byMonth.items.map((i) => i.corrected)).toEqual(total === 0 && !corrected ? [] : [corrected]);
  });

  test("rent received honours overrides only in months that fall due", () => {
    const rent = income({ kind: "rent", amount: 60_000, frequency: "quarterly", start: "2025-02-01", data: JSON.stringify({ overrides: { "2025-05": 0, "2025-06": 25_000, "2025-08": 55_000 } }) });
    expect(rentReceipts([rent], "2025-12-31")).toEqual([
      { date: "2025-02-01", amount: 60_000 },
      { date: "2025-08-01", amount: 55_000 },
      { date: "2025-11-01", amount: 60_000 },
    ]);
  });

  test("an income ended on 15 March has nothing after; a one-off only in its month", () => {
    const ended = income({ start: "2025-01-10", end_date: "2025-03-15" });
    expect(occurrences(ended, "2025-12-31")).toEqual(["2025-01-10", "2025-02-10", "2025-03-10"]);
    const once = income({ frequency: "once", start: "2025-07-20", amount: 50_000 });
    expect(amountInMonth(once, "2025-07")).toBe(50_000);
    expect(amountInMonth(once, "2025-08")).toBe(0);
  });

  test("stored data that does not parse reads as empty", () => {
    const broken = income({ data: "{not json" });
    expect(broken.raises).toEqual([]);
    expect(amountInMonth(broken, "2025-05")).toBe(100_000);
  });
});

describe("rent", () => {
  test("an agreement escalates on the rounded amount every 11 months", () => {
    expect(escalationRaises("2023-01-10", 25_000, 5, 11, "2025-01-01")).toEqual([
      { from: "2023-12-10", amount: 26_300 },
      { from: "2024-11-10", amount: 27_600 },
    ]);
  });

  test("the next raise comes from the agreement when none is recorded", () => {
    const rent = income({ kind: "rent", amount: 25_000, start: "2023-01-10", data: JSON.stringify({ escalation_pct: 5, escalation_months: 11, raises: [{ from: "2023-12-10", amount: 26_300 }] }) });
    expect(rentSteps(rent).map((s) => s.pct)).toEqual([null, 26_300 / 25_000 - 1]);
    expect(nextRaise(rent, "2024-06-01")).toEqual({ from: "2024-11-10", amount: 27_600, fromAgreement: true, overdue: false });
    expect(nextRaise(rent, "2025-01-01")?.overdue).toBe(true);
  });

  test("two tenancies leave one closed gap; a tenant gone yesterday leaves an open one", () => {
    const a = income({ kind: "rent", start: "2023-01-01", end_date: "2023-12-31" });
    const b = income({ kind: "rent", start: "2024-03-01" });
    const o = occupancy([b, a], "2024-12-31");
    expect(o.gaps).toHaveLength(1);
    expect(o.gaps[0]).toMatchObject({ from: "2024-01-01", to: "2024-02-29", open: false });
    expect(o.gaps[0].months).toBeCloseTo(60 / 30.4375, 9);

    const gone = occupancy([income({ kind: "rent", start: "2023-01-01", end_date: "2024-12-30" })], "2024-12-31");
    expect(gone.gaps).toEqual([{ from: "2024-12-31", to: "2024-12-31", months: 1 / 30.4375, open: true }]);
  });

  test("a quarterly rent of 60,000 is 20,000 a month", () => {
    expect(monthlyRent([income({ kind: "rent", amount: 60_000, frequency: "quarterly", start: "2024-01-01" })], "2024-06-01")).toBe(20_000);
  });
});
