import {
  benchmarkMove,
  benchmarkOn,
  chartGrain,
  closeToday,
  loanCharges,
  loanSummary,
  loanTax,
  prepayWhatIf,
  rateWhatIf,
  repoRates,
  scheduleByYear,
  section80EWindow,
  studySummary,
  vehicleValue,
} from "./cost";
import { loanSchedule } from "./schedule";

const home = { kind: "Home loan", principal: 5_000_000, rate: 8.5, months: 240, start: "2024-05-05", disbursed_on: "2024-04-05" };

describe("loan summary", () => {
  test("a fee cut from the payout is a financed charge and lifts the effective rate", () => {
    const data = { kind: "Personal loan", principal: 300_000, received: 294_000, rate: 12, months: 36, start: "2025-02-01", disbursed_on: "2025-01-01" };
    expect(loanCharges(data, "2030-01-01")).toEqual([
      { date: "2025-01-01", kind: "processing_fee", amount: 6000, financed: true, note: "Cut from the payout" },
    ]);
    const s = loanSummary(data, "2025-06-15")!;
    expect(s.chargesFinanced).toBe(6000);
    expect(s.repaidPerRupee).toBeCloseTo(s.totalCost / 294_000 + 1, 9);
    expect(s.effectiveRate!).toBeGreaterThan(0.1268); // 12% compounded monthly, before the fee
  });

  test("a loan marked repaid owes nothing and counts payments only up to its closing", () => {
    const data = { ...home, closed: { date: "2026-01-10", amount: 4_700_000, how: "prepaid" } };
    const s = loanSummary(data, "2026-12-16")!;
    expect(s.outstanding).toBe(0);
    expect(s.nextDue).toBeNull();
    expect(s.interestToCome).toBe(0);
    expect(s.emisPaid).toBe(21); // May 2024 to Jan 2026
  });

  test("without prepayments nothing was saved; with one, interest and months were", () => {
    expect(loanSummary(home, "2026-12-16")).toMatchObject({ prepaySaved: 0, prepayMonths: 0 });
    const s = loanSummary({ ...home, prepayments: [{ date: "2025-08-10", amount: 500_000 }] }, "2026-12-16")!;
    expect(s.prepaySaved).toBeGreaterThan(500_000);
    expect(s.prepayMonths).toBeGreaterThan(30);
    expect(s.monthsSooner).toBe(s.prepayMonths);
  });

  test("a charge dated before the first payout counts on the payout's date", () => {
    const base = { principal: 1_000_000, rate: 10, months: 60, start: "2025-02-01", disbursed_on: "2025-01-01" };
    const early = loanSummary({ ...base, charges: [{ kind: "legal_technical", date: "2024-12-01", amount: 10_000 }] }, "2025-06-01")!;
    const onDay = loanSummary({ ...base, charges: [{ kind: "legal_technical", date: "2025-01-01", amount: 10_000 }] }, "2025-06-01")!;
    expect(early.effectiveRate).toBeCloseTo(onDay.effectiveRate!, 12);
    expect(early.totalCost).toBeCloseTo(onDay.totalCost, 6);
  });

  test("GST on interest is part of the cost", () => {
    const data = { kind: "Consumer EMI", principal: 60_000, rate: 15, months: 6, start: "2025-02-05", disbursed_on: "2025-01-05", gst_on_interest: "yes" };
    const s = loanSummary(data, "2025-01-05")!;
    const interest = loanSchedule(data).reduce((t, r) => t + r.interest, 0);
    expect(s.gst).toBeCloseTo(interest * 0.18, 9);
    expect(s.totalCost).toBeCloseTo(interest * 1.18, 6);
  });
});

describe("views of the schedule", () => {
  test.each([
    [24, "month"],
    [25, "quarter"],
    [84, "quarter"],
    [85, "year"],
  ])("a schedule over %i months is charted by %s", (months, grain) => {
    expect(chartGrain({ principal: 100_000, rate: 9, months, start: "2025-01-05", disbursed_on: "2024-12-05" })).toBe(grain);
  });

  test("financial years group the rows from April", () => {
    const years = scheduleByYear(home);
    expect(years[0].fy).toBe(2024);
    expect(years[0].rows[0].date).toBe("2024-05-05");
    expect(years[0].rows[years[0].rows.length - 1].date).toBe("2025-03-05");
    expect(years[0].emis).toBeCloseTo(11 * 43_391.16, 0);
  });
});

describe("what-ifs", () => {
  test("a lump sum with effect emi lowers the EMI and keeps the end", () => {
    const w = prepayWhatIf(home, "2026-12-16", { lump: 500_000, effect: "emi" });
    expect(w.emiChange).toBeLessThan(0);
    expect(w.monthsCut).toBe(0);
    expect(w.interestSaved).toBeGreaterThan(0);
    const shorter = prepayWhatIf(home, "2026-12-16", { lump: 500_000 });
    expect(shorter.monthsCut).toBeGreaterThan(0);
    expect(Math.abs(shorter.emiChange)).toBeLessThan(0.01);
  });

  test("a switching cost the savings never reach has no break-even", () => {
    const w = rateWhatIf(home, "2026-12-16", { rate: 8.45, keep: "emi", cost: 5_000_000 });
    expect(w.breakEvenMonths).toBeNull();
    expect(w.net).toBeLessThan(0);
    const cheap = rateWhatIf(home, "2026-12-16", { rate: 7.5, keep: "emi", cost: 10_000 });
    expect(cheap.breakEvenMonths).toBeGreaterThan(0);
    expect(cheap.breakEvenMonths).toBeLessThan(12);
  });
});

describe("benchmark", () => {
  test.each([
    ["2019-10-03", null],
    ["2019-10-04", 5.15],
    ["2025-12-04", 5.5],
    ["2025-12-05", 5.25],
    ["2026-12-16", 5.5],
  ])("the repo rate on %s is %s", (date, rate) => {
    expect(benchmarkOn(repoRates, date)).toBe(rate);
  });

  test("only floating loans set after the first entry move with it", () => {
    const floating = { ...home, rate_type: "floating" };
    expect(benchmarkMove(floating, "2026-12-16")).toEqual({ setOn: "2024-04-05", then: 6.5, now: 5.5, change: -1, lastMove: "2026-10-07" });
    expect(benchmarkMove({ ...home, rate_type: "fixed" }, "2026-12-16")).toBeNull();
    expect(benchmarkMove({ ...floating, start: "2019-02-05", disbursed_on: "2019-01-05" }, "2026-12-16")).toBeNull();
  });
});

describe("tax", () => {
  test("a home loan's interest is 24(b) and its principal, prepayments too, 80C", () => {
    const data = { ...home, prepayments: [{ date: "2025-01-10", amount: 100_000 }] };
    const t = loanTax(data, 2024);
    const rows = loanSchedule(data).filter((r) => r.date >= "2024-04-01" && r.date <= "2025-03-31" && r.kind !== "payout");
    expect(t.interestSection).toBe("24(b)");
    expect(t.principalSection).toBe("80C");
    expect(t.interest).toBeCloseTo(rows.reduce((s, r) => s + r.interest, 0), 6);
    expect(t.principal).toBeCloseTo(rows.reduce((s, r) => s + r.principal, 0), 6);
    expect(t.principal).toBeGreaterThan(100_000);
  });

  test("80E covers the year interest is first paid and the seven after", () => {
    const edu = { kind: "Education loan", principal: 1_500_000, rate: 10, months: 84, start: "2027-07-05", disbursals: [{ date: "2025-07-01", amount: 750_000 }, { date: "2026-07-01", amount: 750_000 }], pre_emi: "added" };
    expect(section80EWindow(edu, "2026-12-16")).toEqual({ firstFy: 2027, lastFy: 2034, expected: true });
    expect(loanTax(edu, 2026).interestSection).toBeNull();
    expect(loanTax(edu, 2027)).toMatchObject({ interestSection: "80E", inWindow: true });
    expect(loanTax(edu, 2035).interestSection).toBeNull();
    expect(loanTax({ kind: "Loan against property", principal: 1, months: 1, start: "2025-01-01" }, 2024).note).toMatch(/^A loan against property/);
  });
});

describe("closing and valuing", () => {
  test("closing today with a 4% foreclosure charge adds the charge and its GST", () => {
    const data = { ...home, outstanding: 1_000_000, foreclosure_pct: 4, lock_in_months: 12 };
    const c = closeToday(data, "2024-09-01")!;
    expect(c.owed).toBe(1_000_000);
    expect(c.charge).toBeCloseTo(47_200, 9);
    expect(c.lockInUntil).toBe("2025-04-05");
    expect(c.total).toBeCloseTo(c.owed + c.interest + c.charge, 9);
    expect(closeToday({ ...data, closed: { date: "2025-01-01" } }, "2025-06-01")).toBeNull();
  });

  test("a car is valued by its typed value, else depreciated from its price", () => {
    const car = { kind: "Car loan", principal: 800_000, months: 60, rate: 9, on_road_price: 1_000_000, disbursed_on: "2023-12-16" };
    const v = vehicleValue(car, "2026-12-16")!;
    expect(v.value).toBeCloseTo(1_000_000 * 0.85 ** (1096 / 365.25), 6);
    expect(Math.round(v.value / 1000)).toBe(614);
    expect(vehicleValue({ ...car, vehicle_value: 700_000 }, "2026-12-16")).toMatchObject({ value: 700_000, typed: true });
    expect(vehicleValue({ kind: "Car loan" }, "2026-12-16")).toBeNull();
  });

  test("a study loan shows what was paid out and built up", () => {
    const edu = { kind: "Education loan", principal: 1_000_000, rate: 9, months: 60, start: "2027-07-05", disbursals: [{ date: "2025-07-01", amount: 500_000 }, { date: "2026-07-01", amount: 500_000 }] };
    const s = studySummary(edu, "2026-12-16")!;
    expect(s.studying).toBe(true);
    expect(s.paidOut).toBe(1_000_000);
    expect(s.builtUp).toBeCloseTo((500_000 * 0.09 * 365) / 365 + (1_000_000 * 0.09 * 168) / 365, 6);
  });
});
