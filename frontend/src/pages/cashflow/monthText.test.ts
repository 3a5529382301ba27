import { describe, expect, it } from "vitest";
import type { LedgerItem } from "@/engines/cashLedger";
import type { Track } from "@/engines/growth";
import { parseIncome } from "@/engines/income";
import { biggestLumpSum, fromIncomeSub, fromOtherText, incomeStillDue, incomeTotals, lastTwoMonths, monthHeadline, monthMovers } from "./monthText";

const row = (key: string, partial: boolean, change: number, earned: number, fromIncome: number, notFromIncome: number) => ({
  key,
  partial,
  change,
  earned,
  fromIncome,
  notFromIncome,
});

describe("monthHeadline", () => {
  it.each([
    ["no change", row("2026-03", false, 0.3, 0.3, 0, 0), "No change in March"],
    ["no change so far", row("2026-03", true, -0.4, -0.4, 0, 0), "No change in March so far"],
    ["fall with a market loss", row("2026-03", false, -5000, -8000, 3000, 0), "March: investments fell"],
    ["fall while investments grew", row("2026-03", false, -5000, 200, 0, -5200), "March: more taken out than put in"],
    ["all from investments", row("2026-04", false, 1000, 1000, 0, 0), "All of April's growth is from investments"],
    ["all from income so far", row("2026-04", true, 5000, 0.2, 5000, 0), "All of April's growth so far is from income"],
    ["all from money that isn't income", row("2026-04", false, 9000, 0, 0, 9000), "All of April's growth is from money that isn't income"],
    ["mostly from income", row("2026-05", false, 10000, 2000, 8000, 0), "May: mostly from income"],
    ["mostly from investments, more taken out", row("2026-05", true, 7000, 9000, 1000, -3000), "May so far: mostly from investments"],
    ["all from investments though money went out", row("2026-05", false, 7000, 9000, 0, -2000), "All of May's growth is from investments"],
    ["top below the change minus a rupee", row("2026-05", false, 10000, 9000, 0.4, 0), "May: mostly from investments"],
  ])("%s", (_name, r, text) => {
    expect(monthHeadline(r)).toBe(text);
  });
});

describe("lastTwoMonths", () => {
  it.each([
    ["2026-03-01", ["2026-02", "2026-03"]],
    ["2026-01-31", ["2025-12", "2026-01"]],
  ])("%s", (date, keys) => expect(lastTwoMonths(date)).toEqual(keys));
});

const track = (label: string, start: number, end: number, money: Array<{ date: string; amount: number }> = []): Track => ({
  key: label,
  label,
  bucket: "mf_equity",
  memberId: 1,
  estimated: false,
  liability: false,
  priceDate: null,
  value: (d: string) => (d <= "2026-02-28" ? start : end),
  money,
  capital: [],
});

describe("monthMovers", () => {
  it("keeps moves of a rupee or more, largest magnitude first, net of money put in", () => {
    const tracks = [
      track("Up", 1000, 1500),
      track("Down", 1000, 200),
      track("Tiny", 1000, 1000.6),
      track("Bought", 1000, 6000, [{ date: "2026-03-10", amount: 5000 }]),
      track("Bought and rose", 0, 5100, [{ date: "2026-03-10", amount: 5000 }]),
    ];
    const movers = monthMovers(tracks, { a: "2026-02-28", b: "2026-03-31" });
    expect(movers.map((m) => [m.track.label, Math.round(m.growth)])).toEqual([
      ["Down", -800],
      ["Up", 500],
      ["Bought and rose", 100],
    ]);
  });
});

describe("biggestLumpSum", () => {
  const item = (label: string, kind: LedgerItem["kind"], amount: number): LedgerItem => ({ label, kind, amount, date: "2026-03-05" });
  it.each([
    ["none without items", [], null],
    ["only lump sums count", [item("SIP", "sip", 90000), item("FD", "lump", 5000), item("Out", "out", 70000)], "FD"],
    ["largest lump sum wins", [item("A", "lump", 5000), item("B", "lump", 25000), item("C", "lump", 10000)], "B"],
  ])("%s", (_name, items, label) => {
    expect(biggestLumpSum({ items })?.label ?? null).toBe(label);
  });
  it("is none for no month", () => expect(biggestLumpSum(null)).toBeNull());
});

describe("incomeTotals", () => {
  const TODAY = "2026-12-16";
  const income = (frequency: string, amount: number, start: string | null, end: string | null = null, raises: unknown[] = []) =>
    parseIncome({ id: 1, member_id: 1, kind: "salary", name: "x", amount, frequency, start, end_date: end, data: JSON.stringify({ raises }) });
  it.each([
    ["monthly", [income("monthly", 185000, "2024-04-01")], 185000, 2220000],
    ["quarterly counts a third a month", [income("quarterly", 30000, "2026-01-01")], 10000, 120000],
    ["half-yearly a sixth", [income("half-yearly", 60000, "2026-01-01")], 10000, 120000],
    ["yearly stays apart", [income("yearly", 100000, "2026-01-01"), income("monthly", 1000, "2026-01-01")], 1000, 112000],
    ["one-off is left out", [income("once", 500000, "2026-12-01")], 0, 0],
    ["ended before today is left out", [income("monthly", 50000, "2020-01-01", "2026-12-15")], 0, 0],
    ["ending today still runs", [income("monthly", 50000, "2020-01-01", "2026-12-16")], 50000, 600000],
    ["starting in 20 days counts", [income("monthly", 40000, "2027-01-05")], 40000, 480000],
    ["starting in 40 days does not", [income("monthly", 40000, "2027-01-25")], 0, 0],
    ["today's raise applies, a future one not", [income("monthly", 100, "2025-01-01", null, [{ from: "2026-04-01", amount: 120 }, { from: "2027-04-01", amount: 150 }])], 120, 1440],
  ])("%s", (_name, incomes, month, yearly) => {
    const t = incomeTotals(incomes, TODAY);
    expect(t.month).toBeCloseTo(month, 6);
    expect(t.yearly).toBeCloseTo(yearly, 6);
  });
});

describe("income still due this month", () => {
  const monthly = (id: number, amount: number, start: string) =>
    parseIncome({ id, member_id: 1, kind: "salary", name: `i${id}`, amount, frequency: "monthly", start, end_date: null, data: "{}" });
  it.each([
    ["salary on the 1st and rent on the 5th, both in by the 16th", [monthly(1, 150000, "2025-01-01"), monthly(2, 25000, "2025-01-05")], "2026-12-16", 0],
    ["salary on the 28th, not in yet on the 16th", [monthly(1, 150000, "2025-01-28"), monthly(2, 25000, "2025-01-05")], "2026-12-16", 150000],
    ["salary due on the day itself counts as in", [monthly(1, 150000, "2025-01-16")], "2026-12-16", 0],
    ["no income at all", [], "2026-12-16", 0],
  ])("%s", (_name, incomes, today, due) => {
    expect(incomeStillDue(incomes, today.slice(0, 7), today)).toBeCloseTo(due, 6);
  });
});

describe("the line under this month's From income", () => {
  const m = (sip: number, emiPrincipal: number) => ({ sip, emiPrincipal });
  it.each<[string, { fromIncome: number; partial: boolean }, ReturnType<typeof m> | undefined, boolean, number, string | undefined]>([
    ["no income sources", { fromIncome: 0, partial: true }, m(0, 0), false, 0, "add income below to split this"],
    ["salary not in yet", { fromIncome: 0, partial: true }, m(0, 0), true, 150000, "this month's income isn't all in yet"],
    // Salary and rent are in; a sale took out more than went in.
    ["income in, money taken out", { fromIncome: 0, partial: true }, m(0, 0), true, 0, undefined],
    ["income in, money taken out, SIPs paid", { fromIncome: 0, partial: true }, m(10000, 0), true, 0, "SIPs"],
    ["a month that is over", { fromIncome: 0, partial: false }, m(0, 0), true, 0, undefined],
    ["income went into SIPs and a loan", { fromIncome: 40000, partial: true }, m(10000, 30000), true, 150000, "SIPs and loan principal"],
  ])("%s", (_name, row, month, hasIncome, due, text) => {
    expect(fromIncomeSub(row, month, hasIncome, due)).toBe(text);
  });
});

describe("fromOtherText", () => {
  it.each([
    // A year's lump sums paid partly from savings: the lump sums are named.
    [50_000, 2_00_000, "Plus ₹50,000 in lump sums paid from money that isn't income."],
    // A prepayment paid from the bank with no lump sum: none are named that never existed.
    [2_00_000, 0, "Plus ₹2.00 L paid from money that isn't income (bank balances, sales, gifts)."],
  ])("%d short with %d in lump sums", (short, lump, text) => expect(fromOtherText(short, lump)).toBe(text));
});
