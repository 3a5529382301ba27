import { describe, expect, it } from "vitest";
import type { PropertyEntry } from "@/engines/property";
import { changesToSave, costLines, costSavedText, entriesNote, yearTotal } from "./costLedger";

const maintenance: PropertyEntry = {
  id: 4,
  asset_id: 1,
  date: "2025-02-10",
  kind: "maintenance",
  amount: 3000,
  frequency: "monthly",
  end_date: null,
  note: "Green Acres society",
  data: { changes: [{ from: "2025-04-01", amount: 3500 }], overrides: { "2025-03": 0, "2025-05": 4000 } },
};
const purchase: PropertyEntry = { ...maintenance, id: 2, date: "2024-12-01", kind: "purchase", amount: 5_000_000, frequency: null, data: { changes: [], overrides: {} }, note: null };
const loan = {
  principal: 3_000_000,
  rate: 8.5,
  months: 240,
  start: "2025-01-05",
};

describe("costLines", () => {
  const lines = costLines([maintenance, purchase], [], "2025-06-15");
  it("marks a skipped month with no amount, a corrected one, and later months at the changed amount", () => {
    const byDate = Object.fromEntries(lines.filter((l) => l.kind === "maintenance").map((l) => [l.date, [l.badge, l.amount]]));
    expect(byDate).toEqual({
      "2025-02-10": ["auto", 3000],
      "2025-03-10": ["skipped", 0],
      "2025-04-10": ["auto", 3500],
      "2025-05-10": ["corrected", 4000],
      "2025-06-10": ["auto", 3500],
    });
  });
  it("lists newest first and counts every line at the owner's share", () => {
    expect(lines[0].date).toBe("2025-06-10");
    expect(lines.at(-1)?.kind).toBe("purchase");
    expect(yearTotal(lines, 0.5)).toBe((3000 + 3500 + 4000 + 3500 + 5_000_000) / 2);
  });
  it("adds one interest line per financial year of a linked loan, counted whole", () => {
    const withLoan = costLines([], [loan], "2025-06-15");
    const interest = withLoan.filter((l) => l.loan);
    expect(interest.map((l) => l.key)).toEqual(["loan-2025", "loan-2024"]);
    expect(interest.every((l) => l.amount > 0 && l.badge === "from the loan")).toBe(true);
    expect(yearTotal(interest, 0.5)).toBe(interest[0].amount + interest[1].amount);
  });
});

describe("cost form rules", () => {
  it("keeps dated changes with an amount, in date order", () => {
    expect(
      changesToSave([
        { from: "2025-09-01", amount: "3,800" },
        { from: "", amount: "100" },
        { from: "2025-04-01", amount: "3500" },
        { from: "2025-05-01", amount: "x" },
      ]),
    ).toEqual([
      { from: "2025-04-01", amount: 3500 },
      { from: "2025-09-01", amount: 3800 },
    ]);
  });
  it.each([
    [true, true, "2025-01-01", "Cost updated"],
    [false, true, "2025-01-01", "Set up: past months filled in"],
    [false, true, "2025-07-01", "Cost added"],
    [false, false, "2025-01-01", "Cost added"],
  ])("existing %s recurring %s from %s → %s", (existing, recurring, first, want) => {
    expect(costSavedText(existing, recurring, first, "2025-06-15")).toBe(want);
  });
  it("counts entries", () => {
    expect(entriesNote(1)).toBe("1 entry up to today, then one each time it falls due.");
    expect(entriesNote(5)).toBe("5 entries up to today, then one each time it falls due.");
  });
});
