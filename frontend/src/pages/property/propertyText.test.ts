import { describe, expect, it } from "vitest";
import { parseIncome } from "@/engines/income";
import { amountHint, monthsText, rentRange, vacancyText } from "./propertyText";

describe("monthsText", () => {
  it.each([
    [0.2, "under a month"],
    [0.5, "1 month"],
    [1.4, "1 month"],
    [1.5, "2 months"],
    [11, "11 months"],
  ])("%d → %s", (n, want) => expect(monthsText(n)).toBe(want));
});

describe("amountHint", () => {
  it.each([
    ["999", "For the whole property"],
    ["1000", "= ₹1,000"],
    ["85 L", "= ₹85,00,000"],
    ["1.2 cr", "= ₹1,20,00,000"],
    ["abc", "For the whole property"],
  ])("%s → %s", (text, want) => expect(amountHint(text, "For the whole property")).toBe(want));
});

describe("rent wording", () => {
  const rent = (raises: unknown[]) =>
    parseIncome({
      id: 1,
      member_id: 1,
      kind: "rent",
      name: "Rent",
      amount: 25000,
      frequency: "monthly",
      start: "2023-01-10",
      end_date: null,
      data: JSON.stringify({ raises }),
    });
  it("gives a range once the rent has changed", () => {
    expect(rentRange(rent([]))).toBe("₹25,000 a month");
    expect(rentRange(rent([{ from: "2023-12-10", amount: 26300 }, { from: "2024-11-10", amount: 27600 }]))).toBe(
      "₹25,000 to ₹27,600 a month",
    );
  });
  it("words an empty spell by its months", () => {
    expect(vacancyText("2024-03-01", "2024-06-30", 4)).toBe("Empty · Mar 2024 to Jun 2024 · 4 months");
    expect(vacancyText("2024-03-01", "2024-03-10", 0.3)).toBe("Empty · Mar 2024 · under a month");
  });
});
