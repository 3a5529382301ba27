import { readFileSync } from "node:fs";
import { join } from "node:path";
import {
  emiDue,
  emiFor,
  loanPlan,
  loanSchedule,
  monthsToRepay,
  outstandingOn,
  rateHistory,
  type LoanData,
  type ScheduleRow,
} from "./schedule";
import { isLoanKind, loanKind } from "./kinds";
import { forgetLedgerCaches } from "../ledgerCaches";

const emis = (rows: ScheduleRow[]) => rows.filter((r) => r.kind === "emi");
const PAISA = 0.01;

describe("level EMI loans agree with LibreOffice Calc", () => {
  const [header, ...lines] = readFileSync(join(__dirname, "fixtures", "loan-values.csv"), "utf8").trim().split("\n");
  const keys = header.split(",");
  const cases = lines.map((line) => Object.fromEntries(line.split(",").map((v, i) => [keys[i], v.startsWith("Err") ? NaN : Number(v)])));

  test.each(cases)("$principal at $rate% over $months months", (c) => {
    const data: LoanData = { principal: c.principal, rate: c.rate, months: c.months, start: "2025-01-05", disbursed_on: "2024-12-05" };
    const rows = emis(loanSchedule(data));
    expect(rows).toHaveLength(c.months);
    expect(emiFor(c.principal, c.rate / 100, c.months)).toBeCloseTo(c.emi, 6);
    expect(Math.abs(rows[0].interest - c.ipmt_1)).toBeLessThan(PAISA);
    expect(Math.abs(rows[0].principal - c.ppmt_1)).toBeLessThan(PAISA);
    if (c.months >= 12) {
      expect(Math.abs(rows[11].interest - c.ipmt_12)).toBeLessThan(PAISA);
      expect(Math.abs(rows[11].principal - c.ppmt_12)).toBeLessThan(PAISA);
      expect(Math.abs(rows[11].balance - c.balance_12)).toBeLessThan(PAISA);
      const firstYear = rows.slice(0, 12).reduce((s, r) => s + r.interest, 0);
      expect(Math.abs(firstYear - c.cumipmt_1_12)).toBeLessThan(PAISA);
    }
    const last = rows[rows.length - 1];
    expect(Math.abs(last.interest - c.ipmt_last)).toBeLessThan(PAISA);
    expect(Math.abs(last.principal - c.ppmt_last)).toBeLessThan(PAISA);
    expect(last.balance).toBe(0);
    const total = rows.reduce((s, r) => s + r.interest, 0);
    expect(Math.abs(total - c.cumipmt_all)).toBeLessThan(PAISA);
  });

  test("50 lakh at 8.5% over 240 months has an EMI of about 43,391", () => {
    const rows = emis(loanSchedule({ principal: 5_000_000, rate: 8.5, months: 240, start: "2025-01-05" }));
    expect(Math.round(rows[0].emi)).toBe(43391);
    expect(rows).toHaveLength(240);
  });
});

describe("loan schedule", () => {
  test("a zero-rate loan pays equal parts", () => {
    const rows = emis(loanSchedule({ principal: 60000, rate: 0, months: 6, start: "2025-01-05" }));
    expect(rows.map((r) => r.emi)).toEqual([10000, 10000, 10000, 10000, 10000, 10000]);
  });

  test("due dates keep the first EMI's day, clamped to short months", () => {
    const rows = emis(loanSchedule({ principal: 100000, rate: 10, months: 4, start: "2024-01-31" }));
    expect(rows.map((r) => r.date)).toEqual(["2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"]);
  });

  test.each([
    ["added", ["payout", "added", "emi"]],
    ["paid", ["payout", "interest", "emi"]],
  ])("one early payout is staged with pre-EMI interest %s", (preEmi, kinds) => {
    // Paid out 45 days before the first EMI: about 15 days of interest before the EMI period.
    const data = { principal: 1_000_000, rate: 9, months: 120, start: "2025-03-01", disbursed_on: "2025-01-15", pre_emi: preEmi };
    const plan = loanPlan(data)!;
    expect(plan.staged).toBe(true);
    const rows = loanSchedule(data);
    expect(rows.slice(0, 3).map((r) => r.kind)).toEqual(kinds);
    const interest = (1_000_000 * 0.09 * 17) / 365; // 15 Jan to 1 Feb
    expect(rows[1].interest).toBeCloseTo(interest, 6);
    expect(rows[1].date).toBe("2025-02-01");
    const startBalance = preEmi === "added" ? 1_000_000 + interest : 1_000_000;
    expect(rows[2].interest).toBeCloseTo((startBalance * 0.09) / 12, 6);
  });

  test("a rate change applies from the period after its date, and one on a due date from the next", () => {
    const base = { principal: 1_000_000, rate: 12, months: 60, start: "2025-01-10", disbursed_on: "2024-12-10" };
    const mid = emis(loanSchedule({ ...base, rate_changes: [{ from: "2025-02-20", rate: 6, effect: "tenure" }] }));
    expect(mid[1].rate).toBe(0.12); // due 10 Feb
    expect(mid[2].rate).toBe(0.06); // due 10 Mar: the whole period at the new rate
    const onDue = emis(loanSchedule({ ...base, rate_changes: [{ from: "2025-02-10", rate: 6, effect: "tenure" }] }));
    expect(onDue[1].rate).toBe(0.12);
    expect(onDue[2].rate).toBe(0.06);
  });

  test("a rate rise with effect tenure keeps the EMI and adds months; past the EMI it is raised", () => {
    const base = { principal: 1_000_000, rate: 8, months: 120, start: "2025-01-10", disbursed_on: "2024-12-10" };
    const plain = emis(loanSchedule(base));
    const rise = emis(loanSchedule({ ...base, rate_changes: [{ from: "2025-06-01", rate: 9, effect: "tenure" }] }));
    expect(rise[10].emi).toBeCloseTo(plain[10].emi, 6);
    expect(rise.length).toBeGreaterThan(plain.length);

    const steep = emis(loanSchedule({ ...base, rate_changes: [{ from: "2025-06-01", rate: 30, effect: "tenure" }] }));
    const raised = steep.find((r) => r.raised)!;
    expect(raised.date).toBe("2025-06-10");
    expect(steep[steep.length - 1].date).toBe("2034-12-10"); // still ends on the planned last due date
    expect(steep[steep.length - 1].balance).toBe(0);
  });

  test("a prepayment lowers the EMI keeping the end, or keeps the EMI and ends sooner", () => {
    const base = { principal: 1_000_000, rate: 9, months: 120, start: "2025-01-10", disbursed_on: "2024-12-10" };
    const plain = emis(loanSchedule(base));
    const lowerEmi = emis(loanSchedule({ ...base, prepayments: [{ date: "2026-01-20", amount: 200_000, effect: "emi" }] }));
    const shorter = emis(loanSchedule({ ...base, prepayments: [{ date: "2026-01-20", amount: 200_000, effect: "tenure" }] }));
    expect(lowerEmi[14].emi).toBeLessThan(plain[14].emi - 1000);
    expect(lowerEmi[lowerEmi.length - 1].date).toBe(plain[plain.length - 1].date);
    expect(shorter[20].emi).toBeCloseTo(plain[20].emi, 6);
    expect(shorter.length).toBeLessThan(plain.length - 20);
  });

  test("a prepayment above the balance clears the loan with the period's interest so far", () => {
    const data = { principal: 100_000, rate: 12, months: 12, start: "2025-01-01", disbursed_on: "2024-12-01", prepayments: [{ date: "2025-03-16", amount: 500_000 }] };
    const rows = loanSchedule(data);
    const last = rows[rows.length - 1];
    expect(last.kind).toBe("prepayment");
    expect(last.balance).toBe(0);
    const before = rows[rows.length - 2].balance;
    expect(last.principal).toBeCloseTo(before, 9);
    expect(last.interest).toBeCloseTo(0.01 * before * (15 / 31), 6);
    expect(rows.filter((r) => r.date > "2025-03-16")).toHaveLength(0);
  });

  test("a later payout re-derives the EMI for the months left", () => {
    const data = {
      principal: 2_000_000,
      rate: 9,
      months: 240,
      start: "2025-01-05",
      disbursals: [
        { date: "2024-10-05", amount: 1_000_000 },
        { date: "2025-06-20", amount: 1_000_000 },
      ],
    };
    const all = loanSchedule(data);
    const payout = all.findIndex((r) => r.kind === "payout" && r.date === "2025-06-20");
    const next = all[payout + 1];
    // 234 instalments from 5 Jul 2025 to the planned last one on 5 Dec 2044.
    expect(next.emi).toBeCloseTo(emiFor(all[payout].balance, 0.09, 234), 6);
    expect(all[0]).toMatchObject({ kind: "payout", date: "2024-10-05", drawn: 1_000_000 });
  });

  test("a bullet gold loan pays once with a year's simple interest", () => {
    const rows = loanSchedule({ kind: "Gold loan", principal: 100_000, rate: 12, months: 12, repayment: "bullet", disbursed_on: "2027-03-01" });
    expect(rows).toHaveLength(1);
    expect(rows[0].date).toBe("2028-03-01");
    expect(rows[0].emi).toBeCloseTo(100_000 + (100_000 * 0.12 * 366) / 365, 6);
  });

  test("an EMI that never repays stops at the cap", () => {
    const rows = loanSchedule({ principal: 100_000, rate: 0, months: 10, emi: 1, start: "2025-01-01" });
    expect(emis(rows).length).toBe(600);
    expect(monthsToRepay(100_000, 500, 0.01)).toBe(Infinity);
  });

  test("GST is added to each payment's interest", () => {
    const rows = emis(loanSchedule({ kind: "Consumer EMI", principal: 60_000, rate: 15, months: 6, start: "2025-01-05", gst_on_interest: "yes" }));
    expect(rows[0].gst).toBeCloseTo(rows[0].interest * 0.18, 9);
  });

  test("stored numbers may be text; rubbish reads as nothing", () => {
    expect(loanPlan({ principal: "500000", rate: "9", months: "60", start: "2025-01-01" })?.principal).toBe(500000);
    expect(loanPlan({ principal: "abc", months: 60, start: "2025-01-01" })).toBeNull();
    expect(loanPlan({ principal: 1, months: 60 })).toBeNull();
    expect(loanSchedule(null)).toEqual([]);
    expect(loanPlan({ principal: 1, months: 1, start: "2025-01-01", rate_changes: "x", prepayments: [{ date: "" }] })?.prepayments).toEqual([]);
  });

  test("the plain schedule is built once per data object", () => {
    const data = { principal: 100_000, rate: 9, months: 12, start: "2025-01-01" };
    expect(loanSchedule(data)).toBe(loanSchedule(data));
    expect(loanSchedule(data, { ignorePrepayments: true })).not.toBe(loanSchedule(data));
  });
});

describe("figures read from the schedule", () => {
  const base = { principal: 1_000_000, rate: 9, months: 120, start: "2025-01-10", disbursed_on: "2024-12-10" };

  test("a typed outstanding holds for today and later only", () => {
    const data = { ...base, outstanding: 777_000 };
    expect(outstandingOn(data, "2026-01-10", "2026-01-10")).toBe(777_000);
    expect(outstandingOn(data, "2027-01-10", "2026-01-10")).toBe(777_000);
    const earlier = outstandingOn(data, "2025-06-15", "2026-01-10");
    expect(earlier).toBeCloseTo(emis(loanSchedule(data))[5].balance, 6); // after the 10 Jun EMI
    expect(outstandingOn(data, "2024-11-01", "2026-01-10")).toBe(0);
    expect(outstandingOn({ principal: 5000, outstanding: "3000" }, "2026-01-10", "2026-01-10")).toBe(3000);
  });

  test("EMI due waits for repayment to begin or a due date within 31 days", () => {
    expect(emiDue(base, "2024-11-26")).toBe(0); // first EMI 45 days away
    expect(emiDue(base, "2024-12-15")).toBeGreaterThan(12_000);
    expect(emiDue({ kind: "gold", principal: 1, months: 12, repayment: "bullet", disbursed_on: "2025-01-01" }, "2025-06-01")).toBe(0);
  });

  test("rate history lists each change and its step", () => {
    const h = rateHistory({ ...base, rate_changes: [{ from: "2025-05-01", rate: 8.5 }, { from: "2026-01-01", rate: 8.75 }] });
    expect(h.map((e) => e.change)).toEqual([null, -0.5, 0.25]);
  });

  test.each([
    ["Credit card EMI", "consumer"],
    ["Two wheeler loan", "two_wheeler"],
    ["", "home"],
    ["LAP from HDFC", "lap"],
    ["car loan", "car"],
    ["Scholar loan for student", "education"],
    ["cooperative society", "other"],
    ["PERSONAL LOAN", "personal"],
  ])("a stored kind %j is %s", (kind, key) => {
    expect(loanKind({ kind }).key).toBe(key);
    expect(isLoanKind({ kind }, key as never)).toBe(true);
  });
});

describe("a loan's schedule kept", () => {
  const data = () => ({ kind: "Car loan", principal: 800_000, rate: 9.5, start: "2023-05-05", months: 60 });

  it("is one for every copy of the same loan until the ledger is locked, and another for another loan", () => {
    const first = loanSchedule(data());
    expect(loanSchedule(data())).toBe(first);
    expect(loanSchedule({ ...data(), rate: 9.6 })).not.toBe(first);
    expect(loanSchedule(data(), { ignorePrepayments: true })).not.toBe(first);
    forgetLedgerCaches();
    const again = loanSchedule(data());
    expect(again).not.toBe(first);
    expect(again).toEqual(first);
  });
});
