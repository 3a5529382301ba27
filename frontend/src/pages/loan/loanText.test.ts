import { describe, expect, it } from "vitest";
import { outstandingOn } from "@/engines/loans/schedule";
import { durationText, editList, outstandingGap, repoMoved, tenureText } from "./loanText";

describe("durationText", () => {
  it.each([
    [1, "1 month"],
    [7, "7 months"],
    [-7, "7 months"],
    [12, "1 yr"],
    [27, "2 yr 3 mo"],
  ])("%d → %s", (n, want) => expect(durationText(n)).toBe(want));
});

describe("tenureText", () => {
  it.each([
    [36, "3 yr"],
    [30, "2 yr 6 mo"],
    [9, "9 mo"],
    [12, "1 yr"],
    [240, "20 yr"],
  ])("%d → %s", (n, want) => expect(tenureText(n)).toBe(want));
});

describe("editList", () => {
  const data = {
    prepayments: [
      { date: "2024-01-10", amount: 100000 },
      { date: "2025-03-01", amount: 50000 },
    ],
  };
  it.each([
    ["appends in date order", null, { date: "2024-06-01", amount: 1 }, ["2024-01-10", "2024-06-01", "2025-03-01"]],
    ["removes by index", 0, null, ["2025-03-01"]],
    ["replaces an edited entry and re-sorts it", 1, { date: "2023-12-01", amount: 5 }, ["2023-12-01", "2024-01-10"]],
    ["ignores an index past the end", 9, null, ["2024-01-10", "2025-03-01"]],
  ])("%s", (_name, removeAt, add, dates) => {
    expect(editList(data, "prepayments", "date", removeAt as number | null, add).map((e) => e.date)).toEqual(dates);
  });
  it("starts a list that is not there and leaves the stored one alone", () => {
    expect(editList({}, "charges", "date", null, { date: "2024-01-01" })).toEqual([{ date: "2024-01-01" }]);
    editList(data, "prepayments", "date", 0, null);
    expect(data.prepayments).toHaveLength(2);
  });
});

describe("notices", () => {
  it.each([
    [0.25, true],
    [-0.25, true],
    [0.24, false],
  ])("a repo move of %d points shows the notice: %s", (change, want) => expect(repoMoved({ change })).toBe(want));
  it("is quiet without a move", () => expect(repoMoved(null)).toBe(false));

  const loan = { principal: 1_200_000, rate: 9, months: 120, start: "2022-01-05" };
  const today = "2026-12-16";
  const computed = outstandingOn(loan, today, today);
  it.each([
    ["a small gap", -0.005, null],
    ["a typed amount far below", -0.05, "prepayment"],
    ["a typed amount far above", 0.05, "rate"],
  ])("%s", (_name, off, want) => {
    const gap = outstandingGap({ ...loan, outstanding: Math.round(computed * (1 + off)) }, today);
    expect(gap?.missing ?? null).toBe(want);
  });
  it("says nothing without a typed outstanding", () => expect(outstandingGap(loan, today)).toBeNull());
});
