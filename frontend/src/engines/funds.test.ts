import { fundBucket, fundKeyWords, matchSchemeByName, parseFundName } from "./funds";

describe("fund names", () => {
  test.each([
    ["Alpha Bluechip Fund - Direct Plan - Growth", { base: "alpha bluechip", plan: "direct", option: "growth" }],
    ["Alpha Bluechip Fund Regular IDCW Reinvestment", { base: "alpha bluechip", plan: "regular", option: "idcw-reinvest" }],
    ["Beta Income Distribution cum Capital Withdrawal Option", { base: "beta", plan: "regular", option: "idcw" }],
    ["Beta Income Fund", { base: "beta", plan: "regular", option: null }],
    ["Gamma Flexi Cap (formerly Delta Equity) Fund - Direct", { base: "gamma flexi cap", plan: "direct", option: null }],
    ["Kappa Nifty 50 Index Fund-Direct Plan-IDCW Payout", { base: "kappa nifty 50 index", plan: "direct", option: "idcw-payout" }],
    ["Sigma Banking & PSU Debt Fund — Regular (Dividend)", { base: "sigma banking psu debt", plan: "regular", option: null }],
    ["Direct Plan Growth Option", { base: "", plan: "direct", option: "growth" }],
  ])("%s", (name, parsed) => {
    expect(parseFundName(name)).toEqual(parsed);
  });

  test("key words are the first words of the base", () => {
    expect(fundKeyWords("The Alpha Bluechip Fund - Direct Plan - Growth")).toEqual(["alpha", "bluechip"]);
    expect(fundKeyWords("Gamma Flexi Cap Fund", 3)).toEqual(["gamma", "flexi", "cap"]);
  });

  const schemes = [
    { code: "101", name: "Alpha Bluechip Fund - Direct Plan - Growth" },
    { code: "102", name: "Alpha Bluechip Fund - Regular Plan - Growth" },
    { code: "103", name: "Alpha Bluechip Fund - Direct Plan - IDCW Payout" },
    { code: "104", name: "Alpha Bluechip Fund - Direct Plan - IDCW Reinvestment" },
    { code: "201", name: "Omega Liquid Fund - Direct Plan - Growth" },
  ];
  test.each([
    ["Alpha Bluechip Direct Growth", "101"],
    ["ALPHA BLUECHIP FUND REGULAR", "102"],
    ["Alpha Bluechip Fund Direct IDCW Payout", "103"],
    ["Alpha Bluechip Fund Direct IDCW", null], // payout and reinvestment both fit
    ["Alpha Bluechip Fund Direct", null], // growth and both IDCW options fit
    ["Omega Liquid Fund Direct", "201"],
    ["Omega Liquid Fund (Direct)", null], // words in parentheses never count, so this reads as regular
    ["Alpha Bluechip Focused Fund Direct Growth", null],
    ["Direct Growth Fund", null],
  ])("%s matches %s", (name, code) => {
    expect(matchSchemeByName(name, schemes)).toBe(code);
  });
});

describe("allocation buckets", () => {
  test.each([
    [{ kind: "stock", name: "Reliance" }, "stocks"],
    [{ kind: "etf", name: "Nifty BeES" }, "stocks"],
    [{ kind: "mf", name: "Gilt Index Fund", mf_category: "Other Scheme - Index Funds" }, "mf_debt"],
    [{ kind: "mf", name: "Nifty 50 Index Fund", mf_category: "Other Scheme - Index Funds" }, "mf_equity"],
    [{ kind: "mf", name: "Alpha Flexi Cap", mf_category: "Equity Scheme - Flexi Cap Fund" }, "mf_equity"],
    [{ kind: "mf", name: "Alpha Short Term", mf_category: "Debt Scheme - Short Duration Fund" }, "mf_debt"],
    [{ kind: "mf", name: "Alpha Flexi Cap", category: null }, "mf_equity"],
    [{ kind: "mf", name: "Alpha Corporate Bond", category: null }, "mf_debt"],
  ])("%o goes to %s", (instrument, bucket) => {
    expect(fundBucket(instrument)).toBe(bucket);
  });
});
