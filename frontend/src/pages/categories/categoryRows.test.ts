import { describe, expect, it } from "vitest";
import type { ManualRow } from "@/engines/portfolio";
import { blockStats, categoryRow, dueBadge, monthlyEmi, timeLeft, yearlyPremium } from "./categoryRows";

const TODAY = "2026-12-16";

function holding(type: string, data: Record<string, unknown>, extra: Partial<ManualRow> = {}, closed = false): ManualRow {
  return {
    asset: { id: 7, member_id: 1, type, name: `A ${type}`, institution: null, currency: "INR", data, nominee: null, is_closed: closed ? 1 : 0 },
    data,
    typeLabel: type,
    value: 0,
    invested: 0,
    liability: type === "loan",
    estimated: false,
    bucket: "cash",
    maturity: null,
    xirr: null,
    ...extra,
  } as ManualRow;
}

describe("timeLeft", () => {
  it.each([
    ["2026-12-16", "2026-12-16", "0 months"],
    ["2026-12-16", "2027-07-16", "7 months"],
    ["2026-12-16", "2027-12-16", "1 yr 0 mo"],
    ["2026-12-16", "2029-03-20", "2 yr 3 mo"],
    ["2026-12-16", "2025-01-01", "0 months"],
  ])("%s to %s is %s", (from, to, want) => {
    expect(timeLeft(from, to)).toBe(want);
  });
});

describe("dueBadge", () => {
  it.each([
    [TODAY, false, "today"],
    ["2026-12-17", false, "1 day"],
    ["2026-12-28", false, "12 days"],
    ["2027-01-15", false, "30 days"],
    ["2027-01-16", false, null],
    ["2026-12-15", false, null],
    ["2026-12-28", true, null],
  ])("due %s closed %s gives %s", (due, closed, want) => {
    expect(dueBadge(TODAY, due, closed)).toBe(want);
  });
});

describe("yearlyPremium", () => {
  it.each([
    ["term", { premium: 1000, frequency: "monthly" }, 12000],
    ["term", { premium: 1000, frequency: "quarterly" }, 4000],
    ["term", { premium: 1000, frequency: "half-yearly" }, 2000],
    ["term", { premium: 1000 }, 1000],
    ["life", { premium: 5000, frequency: "single" }, 0],
    ["life", { premium: 5000, frequency: "fortnightly" }, 5000],
    ["health", { premium: 2400, frequency: "monthly" }, 2400],
  ])("%s %j → %d", (type, data, want) => {
    expect(yearlyPremium(holding(type, data))).toBe(want);
  });
});

describe("monthlyEmi", () => {
  const loan = { principal: 5_000_000, rate: 8.5, months: 240, start: "2026-01-05" };
  it("asks for this month's EMI of an open loan only", () => {
    expect(monthlyEmi(holding("loan", loan), TODAY)).toBeCloseTo(43391, 0);
    expect(monthlyEmi(holding("loan", loan, {}, true), TODAY)).toBe(0);
    expect(monthlyEmi(holding("fd", loan), TODAY)).toBe(0);
  });
});

describe("categoryRow", () => {
  it("marks a valuation 181 days old as stale and one of 180 not", () => {
    const old = categoryRow(holding("real_estate", { valued_on: "2026-06-18" }), TODAY, new Map());
    const fresh = categoryRow(holding("real_estate", { valued_on: "2026-06-19" }), TODAY, new Map());
    expect(old.stale).toBe(true);
    expect(fresh.stale).toBe(false);
  });

  it("grows real estate held over a year at its compound rate, and not before", () => {
    const held = holding("real_estate", { purchase_date: "2024-12-16" }, { value: 121, invested: 100 });
    expect(categoryRow(held, TODAY, new Map()).cagr).toBeCloseTo(0.1, 2);
    const young = holding("real_estate", { purchase_date: "2026-06-16" }, { value: 121, invested: 100 });
    expect(categoryRow(young, TODAY, new Map()).cagr).toBeNull();
  });

  it("values a term policy at its cover and dates it by its next premium", () => {
    const row = categoryRow(holding("term", { sum_assured: 10_000_000, premium: 12000, next_due: "2026-12-28" }), TODAY, new Map());
    expect(row.value).toBe(10_000_000);
    expect(row.cover).toBe(10_000_000);
    expect(row.due).toBe("2026-12-28");
    expect(row.premium).toBe(12000);
  });

  it("gives a loan without a schedule the repaid share of its principal, and names its property", () => {
    const row = categoryRow(
      holding("loan", { principal: 1_000_000, rate: 9, property_id: 3 }, { value: 250_000, invested: 1_000_000 }),
      TODAY,
      new Map([[3, "Pune flat"]]),
    );
    expect(row.repaid).toBeCloseTo(0.75, 6);
    expect(row.linked).toBe("Pune flat");
  });

  it("dates a gold bond by eight years after issue", () => {
    expect(categoryRow(holding("sgb", { issue_date: "2020-05-12" }), TODAY, new Map()).due).toBe("2028-05-12");
  });
});

describe("blockStats", () => {
  const row = (value: number, invested: number) =>
    categoryRow(holding("other_asset", {}, { value, invested }), TODAY, new Map());
  it("shows cost only when it differs from value by a whole rupee", () => {
    expect(blockStats("other_asset", [row(100.2, 100.4)]).map((s) => s.label)).toEqual(["value"]);
    expect(blockStats("other_asset", [row(150, 100)]).map((s) => [s.label, s.value])).toEqual([
      ["value", 150],
      ["cost", 100],
    ]);
  });
  it("sums cover and yearly premium for term policies", () => {
    const term = categoryRow(holding("term", { sum_assured: 5_000_000, premium: 1000, frequency: "monthly" }), TODAY, new Map());
    expect(blockStats("term", [term, term]).map((s) => [s.label, s.value])).toEqual([
      ["cover", 10_000_000],
      ["premium a year", 24000],
    ]);
  });
});
