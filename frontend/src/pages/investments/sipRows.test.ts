import { describe, expect, it } from "vitest";
import type { TransactionRow } from "@/data/records";
import type { SipPlan } from "@/engines/sips";
import { monthlyTotal, ordinal, recentInstalments } from "./sipRows";

const plan = (patch: Partial<SipPlan> = {}): SipPlan => ({
  id: 7,
  instrumentId: 1,
  memberId: 1,
  folio: null,
  amount: 5000,
  frequency: "monthly",
  day: 5,
  start: "2026-01-05",
  end: null,
  status: "active",
  generatedThrough: "2026-11-30",
  stepUp: 0,
  ...patch,
});

let nextId = 1;
const txn = (patch: Partial<TransactionRow>): TransactionRow => ({
  id: nextId++,
  instrument_id: 1,
  member_id: 1,
  folio: null,
  date: "2026-01-01",
  type: "buy",
  units: 10,
  price: 500,
  amount_minor: 500000,
  note: null,
  source: "manual",
  source_ref: null,
  ...patch,
});

describe("recentInstalments", () => {
  const today = "2026-12-16";

  it("pairs each of the last six due dates with its row, newest first", () => {
    const rows = [
      txn({ date: "2026-12-05", source: "sip", source_ref: "sip:7:2026-12-05", note: "SIP instalment (expected)", amount_minor: 500000 }),
      txn({ date: "2026-11-05", source: "sip", source_ref: "sip:7:2026-11-05", note: "Not found in CAS (statement to 2026-11-30)" }),
      txn({ date: "2026-10-10", source: "cas", units: 12, amount_minor: 499900 }),
      txn({ date: "2026-09-03", source: "manual", units: 9 }),
      // A sale near a date is no instalment.
      txn({ date: "2026-08-05", source: "manual", units: -5, amount_minor: -250000 }),
      // Another plan's instalment does not count for this one.
      txn({ date: "2026-07-05", source: "sip", source_ref: "sip:8:2026-07-05" }),
    ];
    const got = recentInstalments(plan({ generatedThrough: "2026-08-05" }), rows, today);
    expect(got.map((r) => [r.date, r.amount, r.status])).toEqual([
      ["2026-12-05", 5000, "expected"],
      ["2026-11-05", 5000, "missed"],
      ["2026-10-10", 4999, "confirmed"],
      ["2026-09-03", 5000, "recorded"],
      ["2026-08-05", 5000, "removed"],
      ["2026-07-05", 5000, "removed"],
    ]);
    expect(got[2].txn?.source).toBe("cas");
    expect(got[4].txn).toBeNull();
  });

  it.each([
    ["never generated", null, "waiting"],
    ["generated before the date", "2026-12-04", "waiting"],
    ["generated through the date", "2026-12-05", "removed"],
  ])("an unmatched date when %s", (_, through, status) => {
    const got = recentInstalments(plan({ generatedThrough: through }), [], today);
    expect(got[0]).toMatchObject({ date: "2026-12-05", status });
  });

  it("counts nothing due today, and a purchase 8 days off matches nothing", () => {
    const got = recentInstalments(plan({ start: "2026-12-05" }), [txn({ date: "2026-12-13" })], "2026-12-05");
    expect(got).toEqual([]);
    const later = recentInstalments(plan({ start: "2026-12-05" }), [txn({ date: "2026-12-13" })], today);
    expect(later[0].status).not.toBe("recorded");
  });

  it("shows the stepped-up amount of a date with no row", () => {
    const got = recentInstalments(plan({ start: "2025-01-05", stepUp: 0.1, generatedThrough: null }), [], today);
    expect(got[0]).toMatchObject({ date: "2026-12-05", amount: 5500 });
  });
});

describe("monthlyTotal", () => {
  it.each([
    ["weekly", [plan({ frequency: "weekly", amount: 1000 })], (1000 * 52) / 12],
    ["quarterly", [plan({ frequency: "quarterly", amount: 1000 })], 1000 / 3],
    ["monthly and a paused one", [plan({ amount: 2000 }), plan({ amount: 9000, status: "paused" })], 2000],
    ["stopped only", [plan({ status: "stopped" })], 0],
  ])("%s", (_, plans, want) => {
    expect(monthlyTotal(plans, "2026-12-16")).toBeCloseTo(want, 6);
  });
});

describe("ordinal", () => {
  it.each([
    [1, "1st"],
    [2, "2nd"],
    [3, "3rd"],
    [4, "4th"],
    [11, "11th"],
    [12, "12th"],
    [13, "13th"],
    [21, "21st"],
    [22, "22nd"],
    [23, "23rd"],
    [28, "28th"],
  ])("%i", (n, want) => expect(ordinal(n)).toBe(want));
});
