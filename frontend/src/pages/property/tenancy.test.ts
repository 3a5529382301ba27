import { describe, expect, it } from "vitest";
import { parseIncome } from "@/engines/income";
import { proposedRaise, raisesToSave, tenancyData, tenancyError, tenancyFieldErrors, tenancyName, type TenancyDraft } from "./tenancy";

const draft = (over: Partial<TenancyDraft> = {}): TenancyDraft => ({
  tenant: "Asha Rao",
  moveIn: "2023-01-10",
  moveOut: "",
  rent: "25,000",
  frequency: "monthly",
  deposit: "",
  leaseStart: "2023-01-10",
  leaseEnd: "",
  escalationPct: "5",
  escalationMonths: "11",
  raises: [],
  ...over,
});

describe("raisesToSave", () => {
  it("fills the agreement's raises up to today when none are typed", () => {
    expect(raisesToSave(draft(), "2025-06-01")).toEqual([
      { from: "2023-12-10", amount: 26300 },
      { from: "2024-11-10", amount: 27600 },
    ]);
  });
  it("stops at the move-out date", () => {
    expect(raisesToSave(draft({ moveOut: "2024-06-30" }), "2025-06-01")).toEqual([{ from: "2023-12-10", amount: 26300 }]);
  });
  it("keeps typed rows and drops half-typed ones", () => {
    const raises = [
      { from: "2024-02-01", amount: "27,000" },
      { from: "", amount: "30000" },
      { from: "2023-06-01", amount: "x" },
    ];
    expect(raisesToSave(draft({ raises }), "2025-06-01")).toEqual([{ from: "2024-02-01", amount: 27000 }]);
  });
});

describe("tenancyError", () => {
  it.each([
    [{ rent: "" }, "Enter the rent"],
    [{ rent: "0" }, "Enter the rent"],
    [{ moveIn: "" }, "Enter when the tenant moved in"],
    [{ moveOut: "2022-12-31" }, "They can't move out before moving in"],
    [{}, null],
  ])("%j → %s", (over, want) => expect(tenancyError(draft(over))).toBe(want));
});

describe("tenancyFieldErrors", () => {
  it.each([
    [{}, {}],
    [{ rent: "-25000" }, { rent: "Enter the rent" }],
    [{ moveOut: "2022-12-31" }, { moveOut: "They can't move out before moving in" }],
    [{ deposit: "-50000" }, { deposit: "Security deposit can't be negative" }],
    [{ deposit: "abc" }, { deposit: "Enter a number" }],
    [{ escalationPct: "-5" }, { escalationPct: "The rent increase can't be negative" }],
    [{ raises: [{ from: "", amount: "" }] }, {}],
    [{ raises: [{ from: "2022-06-01", amount: "27000" }] }, { "raise0.from": "The raise starts after they moved in" }],
    [{ raises: [{ from: "2024-02-01", amount: "-1" }] }, { "raise0.amount": "Enter the new rent" }],
    [{ raises: [{ from: "", amount: "30000" }] }, { "raise0.from": "Enter the date of the raise" }],
  ])("%j → %j", (over, want) => expect(tenancyFieldErrors(draft(over as Partial<TenancyDraft>))).toEqual(want));
});

describe("tenancyName", () => {
  it.each([
    [null, "Asha Rao", "Rent · Pune flat · Asha Rao"],
    ["Rent · Pune flat · Old tenant", "Asha Rao", "Rent · Pune flat · Asha Rao"],
    ["Flat 4B rent", "Asha Rao", "Flat 4B rent"],
    [null, "  ", "Rent · Pune flat"],
  ])("%s with %s → %s", (existing, tenant, want) => expect(tenancyName(existing, "Pune flat", tenant)).toBe(want));
});

describe("tenancyData", () => {
  it("keeps other stored keys and leaves out empty fields", () => {
    const data = tenancyData({ overrides: { "2024-01": 0 }, deposit: 5 }, draft({ deposit: "" }), 9, null, []);
    expect(data).toEqual({
      overrides: { "2024-01": 0 },
      property_id: 9,
      tenant: "Asha Rao",
      lease_start: "2023-01-10",
      escalation_pct: 5,
      escalation_months: 11,
      raises: [],
    });
  });
});

describe("proposedRaise", () => {
  const rent = parseIncome({
    id: 1,
    member_id: 1,
    kind: "rent",
    name: "Rent",
    amount: 25000,
    frequency: "monthly",
    start: "2023-01-10",
    end_date: null,
    data: JSON.stringify({ escalation_pct: 5, escalation_months: 11, raises: [{ from: "2023-12-10", amount: 26300 }] }),
  });
  it("starts at the due date when it is close, else today", () => {
    expect(proposedRaise(rent, "2024-10-01")).toEqual({ from: "2024-11-10", amount: 27600 });
    expect(proposedRaise(rent, "2024-06-01")).toEqual({ from: "2024-06-01", amount: 27600 });
  });
});
