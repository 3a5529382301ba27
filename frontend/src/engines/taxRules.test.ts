import { loanSchedule } from "./loans/schedule";
import { propertyModel } from "./property";
import {
  buildTaxPlan,
  interestInFy,
  isSenior,
  premiumsDueInFy,
  taxItem,
  taxLabels,
  taxNumber,
  tdsLikelyYears,
  tdsLikelyYearSteps,
  tdsThreshold,
  type DepositAsset,
} from "./taxRules";
import { entry } from "@/test/propertyEntries";

describe("rules by year", () => {
  test("labels switch to the new act from FY 2026-27", () => {
    expect([taxLabels(2025).c80, taxLabels(2025).form, taxLabels(2025).act]).toEqual(["Section 80C", "Form 15G / 15H", "Income-tax Act 1961"]);
    expect([taxLabels(2026).c80, taxLabels(2026).form, taxLabels(2026).tds]).toEqual(["Section 123 (old 80C)", "Form 121", "Section 393 (old 194A)"]);
  });

  test.each([
    [2024, false, 40_000],
    [2024, true, 50_000],
    [2025, false, 50_000],
    [2025, true, 100_000],
    [2030, true, 100_000],
  ])("TDS threshold FY %i, senior %s: %i", (fy, senior, want) => expect(tdsThreshold(fy, senior)).toBe(want));

  test("a member is senior once the 60th birthday has come by the year's last day", () => {
    expect(isSenior("1965-03-31", 2024)).toBe(true);
    // Counting days ÷ 365 would make this member senior a year early.
    expect(isSenior("1965-04-01", 2024)).toBe(false);
    expect(isSenior("1965-04-01", 2025)).toBe(true);
    expect(isSenior("1964-02-29", 2023)).toBe(true);
    expect(isSenior(null, 2025)).toBe(false);
  });

  test.each([
    [5000, 5000],
    ["1,50,000.50 rupees", 150_000.5],
    ["₹500", 0],
    [null, 0],
    [Number.NaN, 0],
  ])("taxNumber(%s) = %s", (v, want) => expect(taxNumber(v)).toBe(want));

  test("an entered amount, 0 too, beats the automatic one; clearing it brings that back", () => {
    expect(taxItem("c80:1", "LIC", 24_000, { "c80:1": 0 })).toEqual({ key: "c80:1", label: "LIC", amount: 0, source: "entered" });
    expect(taxItem("c80:1", "LIC", 24_000, { "c80:1": null }, "d")).toEqual({ key: "c80:1", label: "LIC", detail: "d", amount: 24_000, source: "auto" });
    expect(taxItem("c80:1", "PPF", null, {})).toMatchObject({ amount: null, source: "missing" });
  });
});

describe("premiums due in a year", () => {
  test.each([
    [{ premium: 2000, frequency: "monthly" }, 24_000],
    [{ premium: "12,000" }, 12_000],
    [{ premium: 9000, frequency: "weekly" }, 9000],
    [{ premium: 50_000, frequency: "single", next_due: "2025-09-01" }, 50_000],
    [{ premium: 50_000, frequency: "single", next_due: "2026-09-01" }, 0],
    [{ premium: 10_000, end_date: "2025-03-31" }, 0],
    [{ premium: 10_000, end_date: "2025-04-01" }, 10_000],
    // Only policies in force count: closed before the year, or bought after it, add nothing.
    [{ premium: 10_000, closed: { date: "2025-01-10", amount: 0 } }, 0],
    [{ premium: 10_000, closed: { date: "2025-06-10", amount: 0 } }, 10_000],
    [{ premium: 10_000, start: "2026-05-01" }, 0],
    [{ premium: 0 }, 0],
  ])("%o in FY 2025-26 → %i", (data, want) => expect(premiumsDueInFy(data, 2025)).toBe(want));
});

describe("interest earned in a year", () => {
  const fd = { principal: 500_000, rate: 7.5, start: "2025-10-01", maturity: "2026-10-01" };

  test("a deposit across two years: the accrual up to 1 April, then the rest", () => {
    expect(interestInFy({ type: "fd", data: fd }, 2025)).toBeCloseTo(500_000 * 1.01875 ** 2 - 500_000, 6);
    expect(interestInFy({ type: "fd", data: fd }, 2026)).toBeCloseTo(500_000 * (1.01875 ** 4 - 1.01875 ** 2), 6);
    expect(interestInFy({ type: "fd", data: fd }, 2024)).toBe(0);
  });

  test("a payout deposit: the payouts dated in each year", () => {
    const payout = { ...fd, payout: "payout", payout_freq: "quarterly" };
    // Paid 1 Jan 2026, then 1 Apr, 1 Jul and 1 Oct 2026.
    expect(interestInFy({ type: "fd", data: payout }, 2025)).toBeCloseTo(9375, 6);
    expect(interestInFy({ type: "fd", data: JSON.stringify(payout) }, 2026)).toBeCloseTo(3 * 9375, 6);
  });

  test("renewed terms count each for their own span; broken data counts nothing", () => {
    const renewed = {
      principal: 105_000,
      rate: 7,
      start: "2025-04-01",
      maturity: "2026-04-01",
      history: [{ principal: 100_000, rate: 6, start: "2024-04-01", maturity: "2025-04-01", maturity_value: 106_136, renewed_on: "2025-04-01" }],
    };
    expect(interestInFy({ type: "fd", data: renewed }, 2024)).toBeCloseTo(100_000 * 1.015 ** 4 - 100_000, 6);
    expect(interestInFy({ type: "fd", data: renewed }, 2025)).toBeCloseTo(105_000 * 1.0175 ** 4 - 105_000, 6);
    expect(interestInFy({ type: "fd", data: "{broken" }, 2025)).toBe(0);
  });

  test("a recurring deposit and a bond's coupons", () => {
    const rd = { installment: 10_000, rate: 7, start: "2025-04-10", months: 12 };
    const fy = interestInFy({ type: "rd", data: rd }, 2025);
    expect(fy).toBeGreaterThan(4000);
    expect(fy).toBeLessThan(10_000 * 12 * 0.07);
    const bond = { face_value: 1000, units: 100, coupon: 8, coupon_freq: "half-yearly", issue_date: "2024-08-15", maturity: "2029-08-15" };
    expect(interestInFy({ type: "bond", data: bond }, 2025)).toBe(2 * 4000);
    expect(interestInFy({ type: "bond", data: { ...bond, maturity: "2025-08-15" } }, 2025)).toBe(4000);
    expect(interestInFy({ type: "bond", data: { ...bond, coupon_freq: "cumulative" } }, 2025)).toBe(0);
    expect(interestInFy({ type: "savings", data: {} }, 2025)).toBe(0);
  });
});

describe("TDS years of resident deposits", () => {
  const yearFd = (id: number, institution: string, principal: number, more: Record<string, unknown> = {}, member = 1): DepositAsset => ({
    id,
    member_id: member,
    type: "fd",
    name: `FD ${id}`,
    institution,
    data: { principal, rate: 7, start: "2025-04-01", maturity: "2026-04-01", ...more },
  });
  const dob = (id: number | null) => (id === 2 ? "1960-01-01" : "1985-01-01");

  test("two FDs at one bank cross the threshold together, however the bank is spelt", () => {
    const years = tdsLikelyYears([yearFd(1, "HDFC Bank", 400_000), yearFd(2, " hdfc bank ", 400_000), yearFd(3, "SBI", 400_000)], dob, "2025-06-01");
    expect(Object.fromEntries(years)).toEqual({ 1: [2025], 2: [2025], 3: [] });
  });

  test("NRO and NRE deposits never feed the buckets; a recurring deposit does but is not listed", () => {
    const nro = yearFd(4, "HDFC Bank", 900_000, { account_kind: "nro" });
    const rd: DepositAsset = { id: 5, member_id: 1, type: "rd", name: "RD", institution: "HDFC Bank", data: { installment: 100_000, rate: 7, start: "2025-04-01", months: 12 } };
    expect(Object.fromEntries(tdsLikelyYears([yearFd(1, "HDFC Bank", 400_000), nro], dob, "2025-06-01"))).toEqual({ 1: [] });
    expect(Object.fromEntries(tdsLikelyYears([yearFd(1, "HDFC Bank", 400_000), rd], dob, "2025-06-01"))).toEqual({ 1: [2025] });
  });

  test("members are bucketed apart; a senior's threshold is higher; no institution means its own bucket", () => {
    const both = [yearFd(1, "HDFC Bank", 400_000), yearFd(2, "HDFC Bank", 400_000, {}, 2)];
    expect(Object.fromEntries(tdsLikelyYears(both, dob, "2025-06-01"))).toEqual({ 1: [], 2: [] });
    const senior = [yearFd(1, "HDFC Bank", 800_000, {}, 2), yearFd(2, "HDFC Bank", 800_000, {}, 2)];
    expect(Object.fromEntries(tdsLikelyYears(senior, dob, "2025-06-01"))).toEqual({ 1: [2025], 2: [2025] });
    expect(Object.fromEntries(tdsLikelyYears([yearFd(1, "", 400_000), yearFd(2, "", 400_000)], dob, "2025-06-01"))).toEqual({ 1: [], 2: [] });
  });

  test("worked out a deposit at a time, to the same years", () => {
    const deposits = [yearFd(1, "HDFC Bank", 400_000), yearFd(2, "HDFC Bank", 400_000), yearFd(3, "SBI", 400_000)];
    const steps = tdsLikelyYearSteps(deposits, dob, "2025-06-01");
    let n = 0;
    let r = steps.next();
    for (; !r.done; r = steps.next()) n++;
    expect(n).toBe(deposits.length);
    expect(r.value).toEqual(tdsLikelyYears(deposits, dob, "2025-06-01"));
  });
});

describe("a member's plan for a year", () => {
  const homeLoan = { kind: "Home loan", principal: 3_000_000, rate: 8.5, start: "2024-01-05", months: 240, property_id: 20 };
  const plan = buildTaxPlan({
    fy: 2025,
    dob: "1980-05-01",
    asOf: "2026-01-15",
    holdings: [
      { id: 1, type: "ppf", name: "PPF · SBI", institution: "SBI", data: { balance: 100_000 } },
      { id: 2, type: "epf", name: "EPF · Infosys", institution: "Infosys", data: {} },
      { id: 3, type: "fd", name: "Tax saver", institution: "SBI", data: { tax_saver: "yes", principal: 150_000, rate: 7, start: "2025-06-01", maturity: "2030-06-01" } },
      { id: 4, type: "small_saving", name: "NSC", institution: "", data: { scheme: "NSC", principal: 50_000, rate: 7.7, start: "2025-05-01", maturity: "2030-05-01" } },
      { id: 5, type: "term", name: "Click 2 Protect", data: { premium: 12_000, frequency: "yearly" } },
      { id: 6, type: "life", name: "Jeevan Anand", data: { premium: 2000, frequency: "monthly" } },
      { id: 7, type: "life", name: "Old policy", data: { premium: 5000, closed: { date: "2024-01-01", amount: 90_000 } } },
      { id: 8, type: "health", name: "Family floater", data: { premium: 31_000, covered: "Self, spouse" } },
      { id: 9, type: "nps", name: "NPS Tier I", data: { contributions: [{ date: "2025-06-01", employee: 40_000, employer: 30_000, total: 70_000 }], periods: [{ from: "2025-04-01", to: "2026-01-31" }] } },
      { id: 11, type: "nps", name: "NPS Tier II", data: { tier: "II" } },
      { id: 10, type: "loan", name: "SBI home loan", data: homeLoan },
      { id: 12, type: "fd", name: "NRE FD", institution: "HDFC Bank", data: { principal: 1_000_000, rate: 7, start: "2025-04-01", maturity: "2027-04-01", account_kind: "nre" } },
    ],
    elss: [
      { date: "2025-05-10", amount: 20_000, name: "Fund A" },
      { date: "2025-07-10", amount: 20_000, name: "Fund B" },
      { date: "2025-08-10", amount: 20_000, name: "Fund A" },
      { date: "2025-09-10", amount: 10_000, name: "Fund C" },
      { date: "2025-03-10", amount: 99_000, name: "Fund D" },
    ],
    entered: { "c80:1": 100_000, "d80:parents": 20_000 },
    properties: [
      {
        id: 20,
        name: "Whitefield flat",
        input: propertyModel({ kind: "Apartment", use: "self_occupied" }, { entries: [entry("purchase", "2023-12-01", 5_000_000)], values: [], loans: [{ id: 10, name: "SBI home loan", data: homeLoan }], rents: [] }),
      },
    ],
  });

  const principalInYear = loanSchedule(homeLoan)
    .filter((r) => r.date >= "2025-04-01" && r.date <= "2026-03-31")
    .reduce((s, r) => s + r.principal, 0);

  test("the investments section lists every kind in order, with entered, automatic and missing amounts", () => {
    const c80 = plan.sections[0];
    expect(c80.items.map((i) => [i.key, i.source, i.amount])).toEqual([
      ["c80:1", "entered", 100_000],
      ["c80:2", "missing", null],
      ["c80:3", "auto", 150_000],
      ["c80:4", "auto", 50_000],
      ["c80:5", "auto", 12_000],
      ["c80:6", "auto", 24_000],
      ["c80:elss", "auto", 70_000],
      ["c80:10", "auto", principalInYear],
      ["c80:other", "auto", 0],
    ]);
    expect(c80.items.find((i) => i.key === "c80:2")?.detail).toBe("Enter your share of EPF made in the year");
    expect(c80.items.find((i) => i.key === "c80:elss")?.detail).toBe("Fund A, Fund B +1");
    expect(principalInYear).toBeGreaterThan(50_000);
    expect(c80).toMatchObject({ title: "Investments and premiums", limit: 150_000 });
    expect(c80.used).toBeCloseTo(100_000 + 150_000 + 50_000 + 12_000 + 24_000 + 70_000 + principalInYear, 6);
  });

  test("health and NPS sections", () => {
    const [, d80, nps] = plan.sections;
    expect(d80).toMatchObject({ limit: 25_000, used: 31_000 });
    expect(d80.items.map((i) => [i.key, i.amount, i.detail])).toEqual([
      ["d80:8", 31_000, "Covers Self, spouse"],
      ["d80:parents", 20_000, "Separate ₹25,000 limit (₹50,000 if a parent is 60+), not counted here"],
    ]);
    expect(nps.items).toEqual([
      { key: "nps:9", label: "NPS Tier I", amount: 40_000, source: "auto", detail: "Your own contributions · employer's 30,000 is under 80CCD(2), not counted here" },
    ]);
    expect(nps.used).toBe(40_000);
  });

  test("interest by bank, largest first, NRE interest exempt; the house; the year's facts", () => {
    expect(plan.interest.map((r) => r.institution)).toEqual(["HDFC Bank", "SBI", "Post office"]);
    const [nre, sbi] = plan.interest;
    expect(nre.exempt).toBe(nre.amount);
    expect(nre.tdsLikely).toBe(false);
    expect(sbi.amount).toBeCloseTo(interestInFy({ type: "fd", data: { principal: 150_000, rate: 7, start: "2025-06-01", maturity: "2030-06-01" } }, 2025), 6);
    expect(plan.interestTotal).toBeCloseTo(plan.interest[1].amount + plan.interest[2].amount, 6);
    expect(plan).toMatchObject({ fy: 2025, fyLabel: "FY 2025-26", newAct: false, senior: false, tdsThreshold: 50_000 });
    expect(plan.house[0].tax).toMatchObject({ use: "self_occupied", interestAllowed: 200_000 });
  });

  test("a senior member's limits: 50,000 for health, 1,00,000 before TDS", () => {
    const senior = buildTaxPlan({ fy: 2025, dob: "1965-04-01", asOf: "2026-01-15", holdings: [], elss: [], entered: {}, properties: [] });
    expect(senior).toMatchObject({ senior: true, tdsThreshold: 100_000 });
    expect(senior.sections.map((s) => [s.key, s.limit])).toEqual([["c80", 150_000], ["d80", 50_000], ["nps", 50_000]]);
  });

  test("a home loan on an unfinished property repays no principal under 80C", () => {
    const building = buildTaxPlan({
      fy: 2025,
      dob: null,
      asOf: "2026-01-15",
      holdings: [{ id: 10, type: "loan", name: "SBI home loan", data: homeLoan }],
      elss: [],
      entered: {},
      properties: [{ id: 20, name: "Flat", input: propertyModel({ use: "under_construction" }, { entries: [], values: [], loans: [], rents: [] }) }],
    });
    expect(building.sections[0].items.map((i) => i.key)).toEqual(["c80:other"]);
    expect(building.sections[1].items.map((i) => i.key)).toEqual(["d80:parents"]);
  });
});
