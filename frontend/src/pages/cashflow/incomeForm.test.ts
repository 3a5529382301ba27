import { incomeToSave, type IncomeDraft } from "./incomeForm";

const draft = (over: Partial<IncomeDraft> = {}): IncomeDraft => ({
  id: null,
  kind: "salary",
  memberId: 1,
  name: "Salary",
  amount: "1,00,000",
  frequency: "monthly",
  start: "2025-04-01",
  end: "",
  propertyId: null,
  raises: [],
  data: {},
  ...over,
});

const errorOf = (d: IncomeDraft) => ("error" in incomeToSave(d) ? (incomeToSave(d) as { error: string }).error : null);

describe("incomeToSave refuses what it would otherwise store differently from the typing", () => {
  it.each([
    ["a valid monthly income", {}, null],
    ["a negative amount", { amount: "-20000" }, "Enter the take-home amount."],
    ["an end before the start", { end: "2025-03-31" }, "It can't end before the first payment."],
    ["an end on the start", { end: "2025-04-01" }, null],
    ["an end before the start on a one-off (no end kept)", { frequency: "once", end: "2025-03-31" }, null],
    ["a raise before the start", { raises: [{ from: "2025-01-01", amount: "110000" }] }, "A raise can't start before the first payment."],
    ["a raise without a date (left out)", { raises: [{ from: "", amount: "110000" }] }, null],
    ["a raise with letters", { raises: [{ from: "2026-04-01", amount: "1l0000" }] }, "Enter each raise's new amount as 0 or more."],
    ["a negative raise", { raises: [{ from: "2026-04-01", amount: "-5000" }] }, "Enter each raise's new amount as 0 or more."],
    ["an empty raise row", { raises: [{ from: "", amount: "" }] }, null],
  ])("%s", (_, over, want) => expect(errorOf(draft(over))).toBe(want));

  it("stores an end on or after the start as typed", () => {
    const r = incomeToSave(draft({ end: "2026-03-31" }));
    expect("row" in r && r.row.end_date).toBe("2026-03-31");
  });
});
