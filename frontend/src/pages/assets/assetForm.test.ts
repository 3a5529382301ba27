import { ASSET_TYPE_BY_KEY } from "@/engines/catalog";
import { dataToSave, editorTitle, initialData, percentError, validateAsset, type EditorRowFields } from "./assetForm";
import { fieldText } from "./fieldText";

const row = (name = "My FD"): EditorRowFields => ({ name, institution: "", member_id: 1, nominee: "", currency: "INR", notes: "" });
const fd = ASSET_TYPE_BY_KEY.fd;
const fdData = (over: Record<string, unknown> = {}) => ({ ...initialData(fd), principal: "100000", rate: "7", start: "2026-01-01", maturity: "2027-01-01", ...over });

describe("percent checks", () => {
  test.each([
    ["rate", 0.07, "0.07% looks low. Enter the rate as a percent: 7 for 7%"],
    ["rate", 0.075, "0.075% looks low. Enter the rate as a percent: 7.5 for 7.5%"],
    ["rate", 71, "71% looks high. Enter the rate as a percent, like 7.1"],
    ["rate", 50, null],
    ["rate", 0.5, null],
    ["rate", 0, null],
    ["ownership_pct", 100, null],
    ["ownership_pct", 0.3, null],
    ["ownership_pct", 0, "Enter a share above 0 and up to 100%"],
    ["ownership_pct", -5, "Enter a share above 0 and up to 100%"],
    ["ownership_pct", 100.5, "Enter a share above 0 and up to 100%"],
  ])("%s %s", (key, n, expected) => {
    expect(percentError(key, n)).toBe(expected);
  });
});

describe("validateAsset", () => {
  test.each<[string, Record<string, unknown>, string, Record<string, string>]>([
    ["a complete FD", fdData(), "My FD", {}],
    ["a blank name", fdData(), " ", { name: "Enter a name you'll recognise" }],
    ["a missing rate", fdData({ rate: "" }), "x", { rate: "Enter the interest rate" }],
    ["a missing amount", fdData({ principal: "" }), "x", { principal: "Enter the amount deposited" }],
    ["text for an amount", fdData({ principal: "lots" }), "x", { principal: "Enter a number" }],
    ["a negative amount", fdData({ principal: "-50,000" }), "x", { principal: "Amount deposited can't be negative" }],
    ["a negative rate", fdData({ rate: "-7" }), "x", { rate: "Interest rate can't be negative" }],
    ["a rate of 0.07", fdData({ rate: "0.07" }), "x", { rate: "0.07% looks low. Enter the rate as a percent: 7 for 7%" }],
    ["a rate of 71", fdData({ rate: "71" }), "x", { rate: "71% looks high. Enter the rate as a percent, like 7.1" }],
    ["maturity before opening", fdData({ maturity: "2025-12-31" }), "x", { maturity: "Must be after the opening date" }],
    ["an amount in lakhs", fdData({ principal: "1.5 L" }), "x", {}],
  ])("%s", (_, data, name, errors) => {
    expect(validateAsset(fd, row(name), data)).toEqual(errors);
  });

  test("a property share of 0 is refused and 100 accepted", () => {
    const t = ASSET_TYPE_BY_KEY.real_estate;
    const base = { ...initialData(t), purchase_price: "5000000", purchase_date: "2020-01-01", current_value: "6000000" };
    expect(validateAsset(t, row(), { ...base, ownership_pct: "0" })).toEqual({ ownership_pct: "Enter a share above 0 and up to 100%" });
    expect(validateAsset(t, row(), { ...base, ownership_pct: "100" })).toEqual({});
  });

  // Every date that must follow another is checked on save, whatever the two keys are called.
  test.each<[string, Record<string, unknown>, Record<string, string>]>([
    ["a term policy's cover ending before it started", { type: "term", start: "2021-04-02", end_date: "2021-04-01" }, { end_date: "Cover must end after the policy started" }],
    ["a term policy's cover ending the day it started", { type: "term", start: "2021-04-01", end_date: "2021-04-01" }, { end_date: "Cover must end after the policy started" }],
    ["a term policy's cover ending later", { type: "term", start: "2021-04-01", end_date: "2051-04-01" }, {}],
    ["a cover end without a start", { type: "term", end_date: "2051-04-01" }, {}],
    ["a life policy maturing before it started", { type: "life", start: "2020-01-01", maturity: "2019-01-01" }, { maturity: "Must be after the opening date" }],
    ["a bond maturing before it was bought", { type: "bond", issue_date: "2024-01-01", maturity: "2023-01-01" }, { maturity: "Must be after it was bought" }],
    ["a lock-in ending before the bond was bought", { type: "bond", issue_date: "2024-01-01", lock_in_until: "2023-06-01" }, { lock_in_until: "Must be after it was bought" }],
    ["an annuity's last payout before its first", { type: "annuity", purchase_date: "2020-01-01", start: "2020-02-01", end: "2020-01-15" }, { end: "Must be after the first payout" }],
    ["an annuity paying out before it was bought", { type: "annuity", purchase_date: "2020-01-01", start: "2019-12-01" }, { start: "The first payout comes after it was bought" }],
    ["an APY pension before the first contribution", { type: "apy", start: "2020-01-01", pension_from: "2019-01-01" }, { pension_from: "Must be after the first contribution" }],
    ["a PPF balance dated before the account opened", { type: "ppf", opened: "2020-05-01", as_of: "2020-04-01" }, { as_of: "Can't be before the account was opened" }],
    ["an education loan's EMIs before its first payout", { type: "loan", kind: "Education loan", disbursed_on: "2024-07-01", start: "2024-06-01" }, { start: "EMIs can't start before the first payout" }],
    ["a home loan's first EMI (the loan date not asked)", { type: "loan", kind: "Home loan", disbursed_on: "2024-07-01", start: "2024-06-01" }, {}],
  ])("%s", (_, { type, ...dates }, want) => {
    const t = ASSET_TYPE_BY_KEY[type as string];
    const errors = validateAsset(t, row(), { ...initialData(t), ...dates });
    const dated = Object.fromEntries(Object.entries(errors).filter(([k]) => t.fields.find((f) => f.key === k)?.kind === "date"));
    expect(dated).toEqual(want);
  });

  test("a select that is required and empty asks to choose", () => {
    const t = { ...fd, fields: fd.fields.map((f) => (f.key === "compounding" ? { ...f, required: true } : f)) };
    expect(validateAsset(t, row(), fdData({ compounding: "" })).compounding).toBe("Choose one");
  });
});

describe("dataToSave", () => {
  test("an FD keeps its history and closing, and drops payout_freq once cumulative", () => {
    const loaded = { ...fdData({ payout: "payout", payout_freq: "monthly" }), history: [{ principal: 90000 }], closed: { date: "2027-01-01", amount: 5 } };
    const saved = dataToSave(fd, loaded, { ...loaded, payout: "cumulative" });
    expect(saved.history).toEqual([{ principal: 90000 }]);
    expect(saved.closed).toEqual({ date: "2027-01-01", amount: 5 });
    expect(saved).not.toHaveProperty("payout_freq");
    expect(saved.principal).toBe(100000);
    expect(saved.rate).toBe(7);
  });

  test("an NPS account keeps its statement keys", () => {
    const nps = ASSET_TYPE_BY_KEY.nps;
    const loaded = { balance: 500000, as_of: "2026-03-31", contributions: [{ date: "2025-04-01", own: 1 }], points: [{ date: "2026-03-31", value: 500000 }], schemes: [] };
    const saved = dataToSave(nps, loaded, { ...loaded, balance: "5,10,000" });
    expect(saved.balance).toBe(510000);
    expect(saved.contributions).toEqual(loaded.contributions);
    expect(saved.points).toEqual(loaded.points);
    expect(saved.schemes).toEqual([]);
  });

  test("a property link is saved as a number", () => {
    const loan = ASSET_TYPE_BY_KEY.loan;
    const data = { ...initialData(loan), principal: "1000000", rate: "8.5", start: "2024-01-05", property_id: "7" };
    expect(dataToSave(loan, {}, data).property_id).toBe(7);
  });
});

test.each([
  ["fd", null, {}, "Add FD"],
  ["fd", "HDFC FD", {}, "Edit HDFC FD"],
  ["loan", null, { kind: "Car loan" }, "Add car loan"],
  ["loan", null, { kind: "Other" }, "Add loan"],
  ["ppf", null, {}, "Add PPF account"],
])("title of %s", (type, name, data, title) => {
  expect(editorTitle(ASSET_TYPE_BY_KEY[type], name, data)).toBe(title);
});

test("a new loan starts with its kind's presets", () => {
  const d = initialData(ASSET_TYPE_BY_KEY.loan, { kind: "Car loan" });
  expect(d).toMatchObject({ kind: "Car loan", months: "60", rate_type: "fixed", depreciation: "15" });
});

test.each([
  [{ kind: "money" as const }, 150000, "₹1,50,000"],
  [{ kind: "money" as const }, "1,50,000", "₹1,50,000"],
  [{ kind: "percent" as const }, 7.1, "7.1%"],
  [{ kind: "select" as const, options: [{ value: "quarterly", label: "Quarterly" }] }, "quarterly", "Quarterly"],
  [{ kind: "select" as const, options: [] }, "weekly", "weekly"],
  [{ kind: "text" as const }, "FD-123", "FD-123"],
  [{ kind: "date" as const }, "2026-04-01", "1 Apr 2026"],
])("fieldText %#", (field, value, text) => {
  expect(fieldText(field, value)).toBe(text);
});
