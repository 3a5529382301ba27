import { cashLedger, cashLedgerSteps, leftOverText, median, monthsWithInflows, premiumDates, projectCashFlow, summarizeLedger, thisMonthSplit, trackCashFlows, typicalInflow, yearMonths, type CashHolding } from "./cashLedger";
import type { Track } from "./growth";
import { parseIncome, type Income } from "./income";
import { forgetLedgerCaches } from "./ledgerCaches";
import { sipFromRow } from "./sips";

const track = (key: string, money: Track["money"], over: Partial<Track> = {}): Track => ({
  key,
  label: key,
  bucket: "mf_equity",
  memberId: 1,
  estimated: false,
  liability: false,
  priceDate: null,
  value: () => 0,
  money,
  capital: money,
  ...over,
});

const salary = (amount: number, start = "2024-01-01", day?: string): Income =>
  parseIncome({ id: 1, member_id: 1, kind: "salary", name: "Salary", amount, frequency: "monthly", start: day ?? start, end_date: null, data: "{}" });

// A loan of 3,60,000 at 0 % over 12 months: EMIs of 30,000, all principal.
const loan: CashHolding = { id: 9, type: "loan", name: "Car loan", data: { principal: 360000, rate: 0, start: "2025-01-05", months: 12 } };

describe("regular instalments and lump sums", () => {
  it.each([
    [12000, "sip"],
    [20000, "lump"],
  ])("after two months of 10,000, %s in the current month is a %s", (amount, kind) => {
    const fund = track("1:1", [
      { date: "2025-04-03", amount: 10000 },
      { date: "2025-05-03", amount: 10000 },
      { date: "2025-06-03", amount },
    ]);
    const [june] = cashLedger({ tracks: [fund], incomes: [], holdings: [], months: ["2025-06"], asOf: "2025-06-30" });
    expect(june.items).toEqual([{ label: "1:1", amount, kind, date: "2025-06-03" }]);
  });

  it("measures an instalment against its SIP plan when there is one", () => {
    const plan = sipFromRow({ id: 1, instrument_id: 1, member_id: 1, amount: 5000, frequency: "monthly", day: 3, start: "2025-01-01", status: "active", data: "{}" });
    const fund = track("1:1", [{ date: "2025-06-03", amount: 7000 }]);
    const [june] = cashLedger({ tracks: [fund], incomes: [], holdings: [], months: ["2025-06"], asOf: "2025-06-30", sips: [{ key: "1:1", label: "Alpha", plan }] });
    expect(june).toMatchObject({ sip: 7000, lump: 0 });
  });

  it("puts each flow in the month it falls in, up to today in the current one", () => {
    const fund = track("1:1", [
      { date: "2025-03-31", amount: 100 },
      { date: "2025-04-01", amount: 200 },
      { date: "2025-04-30", amount: -50 },
      { date: "2025-05-01", amount: 400 },
      { date: "2025-05-20", amount: 800 },
      { date: "2025-05-21", amount: 1600 },
    ]);
    const months = cashLedger({ tracks: [fund], incomes: [], holdings: [], months: ["2025-05", "2025-03", "2025-04"], asOf: "2025-05-20" });
    expect(months.map((m) => [m.key, m.items.map((i) => [i.date, i.amount])])).toEqual([
      ["2025-05", [["2025-05-01", 400], ["2025-05-20", 800]]],
      ["2025-03", [["2025-03-31", 100]]],
      ["2025-04", [["2025-04-01", 200], ["2025-04-30", 50]]],
    ]);
  });

  it("gives the same months again for the same tracks and sources, and works anew for others", () => {
    const fund = track("1:1", [{ date: "2025-05-03", amount: 10000 }]);
    const incomes: Income[] = [];
    const holdings: CashHolding[] = [];
    const ask = (tracks: Track[], months = ["2025-05"]) => cashLedger({ tracks, incomes, holdings, months, asOf: "2025-06-30" });
    const first = ask([fund]);
    expect(ask([fund])).toBe(first);
    const other = track("2:1", [{ date: "2025-05-04", amount: 500 }]);
    expect(ask([fund, other])[0].lump + ask([fund, other])[0].sip).toBe(10500);
    expect(ask([fund], ["2025-05", "2025-04"])).toHaveLength(2);
  });

  it("forgets the months it kept when the ledger is locked, and works them out alike after", () => {
    const fund = track("1:1", [{ date: "2025-05-03", amount: 10000 }]);
    const input = { tracks: [fund], incomes: [] as Income[], holdings: [] as CashHolding[], months: ["2025-05"], asOf: "2025-06-30" };
    const before = cashLedger(input);
    forgetLedgerCaches();
    const after = cashLedger(input);
    expect(after).not.toBe(before);
    expect(after).toEqual(before);
    expect(cashLedger(input)).toBe(after);
  });

  it("works a year out a month at a time, to the months worked out at once, and kept for them", () => {
    const fund = track("1:1", [{ date: "2025-05-03", amount: 10000 }]);
    const input = { tracks: [fund], incomes: [] as Income[], holdings: [] as CashHolding[], months: ["2025-04", "2025-05", "2025-06"], asOf: "2025-06-30" };
    const steps = cashLedgerSteps(input);
    let n = 0;
    let r = steps.next();
    for (; !r.done; r = steps.next()) n++;
    expect(n).toBe(3);
    expect(cashLedger({ ...input })).toBe(r.value);
    expect(cashLedgerSteps({ ...input }).next()).toEqual({ done: true, value: r.value });
  });

  it("takes the lower median of five months of inflows", () => {
    const flows = [3, 1, 2, 4].map((n, i) => ({ date: `2025-0${i + 1}-10`, amount: n * 1000 }));
    expect(typicalInflow(flows, "2025-03")).toBe(2000);
    expect(typicalInflow(flows, "2025-12")).toBe(0);
    expect(median([4, 1, 3, 2])).toBe(2.5);
  });
});

describe("what was spent", () => {
  // Income less 20,000 of instalments and a 30,000 EMI (all principal at 0 %).
  const month = (income: number) =>
    cashLedger({
      tracks: [track("1:1", [{ date: "2025-06-03", amount: 20000 }], { cash: undefined })],
      incomes: [salary(income)],
      holdings: [loan],
      months: ["2025-06"],
      asOf: "2025-07-15",
      sips: [
        {
          key: "1:1",
          label: "Alpha",
          plan: sipFromRow({ id: 1, instrument_id: 1, member_id: 1, amount: 20000, frequency: "monthly", day: 3, start: "2025-01-01", status: "active", data: "{}" }),
        },
      ],
    })[0];

  it.each([
    [100000, 50000, 0],
    [40000, 0, 10000],
  ])("with income %s: spent %s, from elsewhere %s", (income, spent, fromOther) => {
    const m = month(income);
    expect(m).toMatchObject({ income, sip: 20000, emiInterest: 0, emiPrincipal: 30000, spent, fromOther, saved: 50000 });
    expect(m.items.find((i) => i.kind === "loan")).toEqual({ label: "Principal · Car loan", amount: 30000, kind: "loan", date: "2025-06-05" });
  });

  it("counts salary-funded EPF as income and loans drawn as money in", () => {
    const epf = track("a3", [{ date: "2025-06-30", amount: 3600 }], { label: "EPF" });
    const home = track("a4", [{ date: "2025-06-20", amount: 500000 }], { liability: true, label: "Home loan" });
    const [june] = cashLedger({ tracks: [epf, home], incomes: [salary(100000)], holdings: [], months: ["2025-06"], asOf: "2025-07-01", payroll: new Set(["a3"]) });
    expect(june).toMatchObject({ income: 103600, loanTaken: 500000, lump: 3600 });
    expect(june.incomeItems.map((i) => [i.label, i.kind])).toEqual([
      ["Salary", "income"],
      ["EPF · from salary", "salary"],
    ]);
    expect(june.spent).toBe(103600 + 500000 - 3600);
  });

  it("projects spending from recent months, leaving room for what is due", () => {
    const months = ["2025-02", "2025-03", "2025-04", "2025-05", "2025-06", "2025-07"];
    // The loan's own track, as the growth tracks give it: 30,000 less owed after each EMI from January.
    const owed = track("a9", [{ date: "2024-12-05", amount: 360000 }], {
      liability: true,
      value: (t) => (t < "2024-12-05" ? 0 : 360000 - 30000 * ["01", "02", "03", "04", "05"].filter((m) => `2025-${m}-05` <= t).length),
    });
    const ledger = cashLedger({ tracks: [owed], incomes: [salary(100000)], holdings: [loan], months, asOf: "2025-05-20" });
    // Feb–Apr: 1,00,000 − 30,000 EMI = 70,000 spent each; May is partial, June and July projected.
    expect(ledger.map((m) => [m.key, m.projected, m.partial])).toEqual([
      ["2025-02", false, false],
      ["2025-03", false, false],
      ["2025-04", false, false],
      ["2025-05", false, true],
      ["2025-06", true, false],
      ["2025-07", true, false],
    ]);
    expect(ledger[4]).toMatchObject({ income: 100000, spent: 70000, saved: 30000 });
    const sum = summarizeLedger(ledger);
    expect(sum).toMatchObject({ income: 400000, spent: 280000, emiPrincipal: 120000 });
    expect(sum.savingsRate).toBeCloseTo(120000 / 400000, 12);
    expect(sum.projected).toMatchObject({ income: 600000, saved: 180000 });
  });

  it("with two complete months, projects from a fresh ledger of the six before", () => {
    const fund = track("1:1", ["2025-01-05", "2025-02-05", "2025-03-05"].map((date) => ({ date, amount: 40000 })));
    const ledger = cashLedger({ tracks: [fund], incomes: [salary(100000)], holdings: [], months: ["2025-04", "2025-05", "2025-06", "2025-07"], asOf: "2025-06-10" });
    // Only April and May are complete here. December to May spent 1,00,000, 60,000 × 3, 1,00,000 × 2:
    // the median is 80,000.
    expect(ledger[3]).toMatchObject({ projected: true, spent: 80000 });
  });
});

describe("premiums", () => {
  it.each([
    ["term", { next_due: "2026-03-10", frequency: "half-yearly", start: "2024-01-01" }, "2024-01-01", "2025-12-31", ["2024-03-10", "2024-09-10", "2025-03-10", "2025-09-10"]],
    ["term", { next_due: "2026-03-10", start: "2024-01-01" }, "2024-01-01", "2025-12-31", ["2024-03-10", "2025-03-10"]],
    ["health", { next_due: "2026-03-10", frequency: "monthly" }, "2025-01-01", "2025-12-31", ["2025-03-10"]],
    ["life", { next_due: "2025-05-01", frequency: "single" }, "2025-01-01", "2025-12-31", ["2025-05-01"]],
    ["life", { next_due: "2025-05-01", frequency: "monthly", end_date: "2025-07-15" }, "2025-06-01", "2025-12-31", ["2025-06-01", "2025-07-01"]],
    ["term", { frequency: "yearly" }, "2025-01-01", "2025-12-31", []],
  ])("%s %j from %s to %s", (type, data, from, to, dates) => {
    expect(premiumDates(type, data, from, to)).toEqual(dates);
  });
});

describe("the next twelve months", () => {
  it("counts a salary paid on the 1st from the next month when asked on the 20th", () => {
    const months = projectCashFlow([], "2025-06-20", 12, { incomes: [salary(100000, "2024-01-01")] });
    expect(months).toHaveLength(12);
    expect(months[0]).toMatchObject({ key: "2025-06", income: 0, inflow: 0 });
    expect(months[1]).toMatchObject({ key: "2025-07", income: 100000 });
  });

  it("lists dues, SIPs, deposit interest and maturities", () => {
    const plan = sipFromRow({ id: 1, instrument_id: 1, member_id: 1, amount: 5000, frequency: "monthly", day: 5, start: "2025-01-01", status: "active", data: "{}" });
    const holdings = [
      { name: "Term plan", type: "term", data: { premium: 12000, next_due: "2025-08-01", frequency: "yearly" } },
      { name: "Income FD", type: "fd", data: { principal: 120000, rate: 8, start: "2025-01-15", maturity: "2025-09-15", payout: "payout", payout_freq: "monthly", day_count: "periodic" } },
      { name: "Bond", type: "bond", data: { face_value: 1000, units: 5, issue_date: "2020-07-01", maturity: "2025-07-01", coupon: 0 } },
      { name: "Home loan", type: "loan", data: { principal: 100000, rate: 0, start: "2025-07-10", months: 10 }, liability: true },
    ];
    const [jun, jul, aug, sep] = projectCashFlow(holdings, "2025-06-20", 4, { sips: [{ key: "1:1", label: "Alpha", plan }] });
    // June's payout on the 15th is already past.
    expect(jun.items).toEqual([]);
    expect(jul.items.map((i) => [i.label, i.kind, Math.round(i.amount * 100) / 100])).toEqual([
      ["Matures · Bond", "in", 5000],
      ["SIP · Alpha", "sip", -5000],
      ["EMI · Home loan", "due", -10000],
      ["Interest · Income FD", "in", 794.7],
    ]);
    expect(aug).toMatchObject({ dues: 22000, sips: 5000, outflow: 27000 });
    expect(sep.items.map((i) => i.label)).toContain("Matures · Income FD");
    expect(sep.otherIn).toBeCloseTo(794.7 + 120000, 2);
  });
});

describe("small helpers", () => {
  it("gives the months of a year", () => {
    expect(yearMonths(2025, "fy")[0]).toBe("2025-04");
    expect(yearMonths(2025, "fy")[11]).toBe("2026-03");
    expect(yearMonths(2025, "calendar")).toHaveLength(12);
  });

  it.each([
    [0.4, "₹0", "left over: income and outgoings matched"],
    [2500, "₹2500", "left over after spending and investing"],
    [-700, "₹700", "more went out than came in this month"],
  ])("left over %s", (left, amount, tail) => {
    expect(leftOverText(left, (n) => `₹${n}`)).toEqual({ amount, tail });
  });

  it("splits this month", () => {
    const [m] = cashLedger({ tracks: [], incomes: [salary(50000)], holdings: [loan], months: ["2025-06"], asOf: "2025-07-01" });
    expect(thisMonthSplit(m)).toEqual({ invested: 0, emis: 30000, premiums: 0, spent: 20000, left: 0 });
  });
});

describe("trackCashFlows", () => {
  const flow = (date: string, amount: number) => ({ date, amount });
  const list = [flow("2024-01-05", -5000), flow("2024-01-05", -2500), flow("2024-02-05", 100), flow("2024-02-05", -100.002), flow("2024-03-05", 0.1), flow("2024-03-05", 0.2)];
  const expected = [flow("2024-01-05", -7500), flow("2024-03-05", 0.1 + 0.2)];

  it.each([
    ["in date order", list],
    ["out of order", [list[4], list[0], list[3], list[5], list[1], list[2]]],
  ])("sums each date once and drops what nets to nothing, %s", (_, money) => {
    expect(trackCashFlows({ money })).toEqual(expected);
  });

  it("hands back a list that is its own sum as it is", () => {
    const summed = [flow("2024-01-05", -5000), flow("2024-02-05", 100), flow("2024-03-05", 0.3)];
    expect(trackCashFlows({ money: summed })).toBe(summed);
  });

  it("reads the cash flows over the money when a track has both", () => {
    expect(trackCashFlows({ money: [flow("2024-01-01", 1)], cash: [flow("2024-01-02", 2)] })).toEqual([flow("2024-01-02", 2)]);
  });
});

describe("monthsWithInflows", () => {
  const flow = (date: string, amount: number) => ({ date, amount });

  it.each([
    ["months paid into", [flow("2023-11-05", 100), flow("2024-01-31", 5), flow("2024-02-05", -100)], { "2023-11": true, "2023-12": false, "2024-01": true, "2024-02": false, "2023-10": false, "2024-03": false }],
    ["across a year's end", [flow("2023-12-31", 1), flow("2024-01-01", 1)], { "2023-12": true, "2024-01": true, "2024-12": false, "2022-12": false }],
    ["none paid in", [flow("2024-01-05", -1)], { "2024-01": false }],
    ["a date not in year-month form, kept as text", [flow("2024-1-05", 1), flow("2024-02-05", 1)], { "2024-1-": true, "2024-02": true, "2024-01": false }],
    ["a month past the twelfth, kept as text", [flow("2024-13-01", 1)], { "2024-13": true, "2025-01": false }],
  ])("%s", (_, flows, expected) => {
    const months = monthsWithInflows(flows);
    expect(Object.fromEntries(Object.keys(expected).map((m) => [m, months.has(m)]))).toEqual(expected);
  });
});
