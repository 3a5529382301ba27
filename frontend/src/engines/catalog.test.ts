import {
  ASSET_CLASSES,
  ASSET_TYPE_BY_KEY,
  ASSET_TYPES,
  assetPath,
  assetValue,
  dateKindOf,
  fieldDefault,
  goldValue,
  institutionField,
  nextDueDate,
  normalizeSmallSaving,
  visibleFields,
  type AssetValue,
  type NextDue,
  type ValueContext,
} from "./catalog";

const ctx = (asOf: string, over: Partial<ValueContext> = {}): ValueContext => ({
  asOf,
  goldPerGram: null,
  fx: (c) => ({ INR: 1, USD: 83 })[c] ?? 1,
  rates: {},
  ...over,
});

const HOME_LOAN = { kind: "Home loan", principal: 1_000_000, rate: 9, start: "2024-01-05", months: 120 };

interface Case {
  type: string;
  data: Record<string, unknown>;
  ctx: ValueContext;
  bucket: string;
  value: Partial<AssetValue>;
  maturity: string | null;
  due?: [string, NextDue | null];
}

// One row per type: its class, its value on a date, its maturity and the next payment after a date.
const CASES: Case[] = [
  { type: "fd", data: { principal: 100_000, rate: 7, start: "2024-01-01", maturity: "2025-01-01" }, ctx: ctx("2025-01-01"), bucket: "fixed", value: { value: 107_185.9, invested: 100_000 }, maturity: "2025-01-01" },
  { type: "rd", data: { installment: 1000, rate: 7, start: "2024-01-10", months: 12 }, ctx: ctx("2024-03-10"), bucket: "fixed", value: { invested: 3000 }, maturity: "2025-01-10" },
  { type: "ppf", data: { balance: 100_000, as_of: "2024-03-31", rate: 7.1 }, ctx: ctx("2025-04-01"), bucket: "retirement", value: { value: 107_100, invested: 100_000, estimated: true }, maturity: null },
  { type: "epf", data: { balance: 100_000, as_of: "2025-04-01", contributed: "60,000" }, ctx: ctx("2025-04-01"), bucket: "retirement", value: { value: 100_000, invested: 60_000 }, maturity: null },
  { type: "nps", data: { balance: 100_000, as_of: "2024-01-01" }, ctx: ctx("2025-01-01", { rates: { nps: 0.1 } }), bucket: "retirement", value: { value: 110_028.73, estimated: true }, maturity: null },
  { type: "ssy", data: { balance: 100_000, as_of: "2024-12-15", contributed: 0 }, ctx: ctx("2025-03-31"), bucket: "retirement", value: { value: 102_050, invested: 100_000 }, maturity: null },
  {
    type: "annuity",
    data: { purchase_price: 1_000_000, purchase_date: "2024-01-01", pension: 6000, frequency: "monthly", start: "2024-02-01", end: "2034-01-01" },
    ctx: ctx("2024-05-15"),
    bucket: "retirement",
    value: { value: 1_000_000, invested: 1_000_000 },
    maturity: "2034-01-01",
    due: ["2024-05-15", { date: "2024-06-01", amount: 6000, label: "Pension" }],
  },
  {
    type: "apy",
    data: { contribution: 500, frequency: "monthly", start: "2024-01-10", pension: 5000, pension_from: "2050-01-10" },
    ctx: ctx("2024-06-10"),
    bucket: "retirement",
    value: { value: 3000, invested: 3000, note: "Contributions to date" },
    maturity: "2050-01-10",
    due: ["2024-06-10", { date: "2024-07-10", amount: 500, label: "Contribution" }],
  },
  // KVP doubles in 115 months: nine yearly credits, then 212 days of simple interest.
  { type: "small_saving", data: { scheme: "KVP", principal: 100_000, rate: 7.5, start: "2024-01-15", compounding: "yearly" }, ctx: ctx("2034-01-01"), bucket: "fixed", value: { value: 200_075.67, invested: 100_000 }, maturity: "2033-08-15" },
  { type: "bond", data: { face_value: 1000, units: 10, coupon: 8, coupon_freq: "yearly", issue_date: "2024-01-01", maturity: "2029-01-01" }, ctx: ctx("2025-01-01"), bucket: "fixed", value: { value: 10_000, invested: 10_000 }, maturity: "2029-01-01" },
  { type: "savings", data: { balance: "1,000" }, ctx: ctx("2025-01-01", { currency: "USD" }), bucket: "cash", value: { value: 83_000, invested: 83_000 }, maturity: null },
  { type: "real_estate", data: { ownership_pct: 50, current_value: 8_000_000, purchase_price: 5_000_000 }, ctx: ctx("2025-01-01"), bucket: "real_estate", value: { value: 4_000_000, invested: 2_500_000 }, maturity: null },
  { type: "gold", data: { grams: 10, karat: "22", invested: 50_000 }, ctx: ctx("2025-01-01", { goldPerGram: 7000 }), bucket: "gold", value: { value: 64_166.67, invested: 50_000 }, maturity: null },
  { type: "sgb", data: { grams: 10, issue_price: 5000, issue_date: "2021-11-30" }, ctx: ctx("2025-01-01", { goldPerGram: 7000 }), bucket: "gold", value: { value: 70_000, invested: 50_000 }, maturity: "2029-11-30" },
  { type: "other_asset", data: { current_value: 500_000 }, ctx: ctx("2025-01-01"), bucket: "other", value: { value: 500_000, invested: 500_000 }, maturity: null },
  {
    type: "term",
    data: { sum_assured: 10_000_000, premium: 12_000, frequency: "yearly", next_due: "2023-05-10", end_date: "2050-05-10" },
    ctx: ctx("2025-06-01"),
    bucket: "insurance",
    value: { value: 0, invested: 0 },
    maturity: "2050-05-10",
    due: ["2025-06-01", { date: "2026-05-10", amount: 12_000, label: "Premium due" }],
  },
  {
    type: "health",
    data: { sum_insured: 1_000_000, premium: 25_000, next_due: "2024-08-01" },
    ctx: ctx("2025-06-01"),
    bucket: "insurance",
    value: { value: 0, invested: 0 },
    maturity: null,
    due: ["2025-06-01", { date: "2025-08-01", amount: 25_000, label: "Renewal" }],
  },
  {
    type: "life",
    data: { sum_assured: 500_000, premium: 2000, frequency: "monthly", next_due: "2025-01-15", current_value: 200_000, premiums_paid: "", maturity: "2040-01-15" },
    ctx: ctx("2025-06-01"),
    bucket: "insurance",
    value: { value: 200_000, invested: 200_000 },
    maturity: "2040-01-15",
    due: ["2025-06-01", { date: "2025-06-15", amount: 2000, label: "Premium due" }],
  },
  {
    type: "loan",
    data: HOME_LOAN,
    ctx: ctx("2033-12-05"),
    bucket: "other",
    value: { value: 0, invested: 1_000_000, estimated: true },
    maturity: "2033-12-05",
    due: ["2024-05-20", { date: "2024-06-05", amount: 12_667.58, label: "EMI" }],
  },
];

describe("the nineteen types", () => {
  test("are all in the table, in catalog order", () => {
    expect(ASSET_TYPES.map((t) => t.type)).toEqual(CASES.map((c) => c.type));
    expect(new Set(ASSET_TYPES.map((t) => t.bucket)).size).toBeLessThanOrEqual(ASSET_CLASSES.length);
  });

  test.each(CASES)("$type", (c) => {
    const t = ASSET_TYPE_BY_KEY[c.type];
    expect(t.bucket).toBe(c.bucket);
    const v = t.value(c.data, c.ctx);
    for (const [key, want] of Object.entries(c.value)) {
      if (typeof want === "number") expect(v[key as keyof AssetValue], key).toBeCloseTo(want, 2);
      else expect(v[key as keyof AssetValue], key).toBe(want);
    }
    expect(t.maturity(c.data)).toBe(c.maturity);
    if (c.due) {
      const due = t.nextDue(c.data, c.due[0]);
      expect(due && { ...due, amount: Math.round(due.amount * 100) / 100 }).toEqual(c.due[1]);
    } else {
      expect(t.nextDue(c.data, c.ctx.asOf)).toBeNull();
    }
  });

  test("only loans are liabilities; only SGB is closed to new buyers", () => {
    expect(ASSET_TYPES.filter((t) => t.liability).map((t) => t.type)).toEqual(["loan"]);
    expect(ASSET_TYPES.filter((t) => t.closedToNew).map((t) => t.type)).toEqual(["sgb"]);
  });

  test("categories give each asset's page; an unknown type counts as fixed income", () => {
    expect(assetPath("real_estate", 4)).toBe("/property/4");
    expect(assetPath("health", 5)).toBe("/insurance/5");
    expect(assetPath("loan", 6)).toBe("/loans/6");
    expect(assetPath("crypto_wallet", 7)).toBe("/fixed/7");
    expect(assetValue("crypto_wallet", {}, ctx("2025-01-01"))).toEqual({ value: 0, invested: 0 });
  });

  test("stored data that cannot be parsed values as empty instead of failing", () => {
    expect(assetValue("fd", "{broken", ctx("2025-01-01"))).toMatchObject({ value: 0, invested: 0 });
    expect(assetValue("other_asset", '{"current_value":"1,500"}', ctx("2025-01-01"))).toEqual({ value: 1500, invested: 1500 });
    expect(assetValue("loan", "[]", ctx("2025-01-01"))).toMatchObject({ value: 0 });
  });

  test("close actions: deposits redeem, property is sold on its page", () => {
    expect(ASSET_TYPE_BY_KEY.fd.close).toBeUndefined();
    expect(ASSET_TYPE_BY_KEY.small_saving.close).toBeUndefined();
    expect(ASSET_TYPE_BY_KEY.real_estate.close).toBeUndefined();
    expect(ASSET_TYPE_BY_KEY.annuity.close).toEqual({ action: "Mark ended", done: "Ended", amount: "Purchase price returned" });
    expect(ASSET_TYPE_BY_KEY.term.close?.amount).toBeNull();
  });
});

describe("valuation details", () => {
  test("gold without a price is worth its cost, estimated; 22 carat when the purity is empty", () => {
    expect(goldValue(10, 22, 7000)).toBeCloseTo(64_166.67, 2);
    expect(assetValue("gold", { grams: 10, invested: 55_000 }, ctx("2025-01-01"))).toEqual({ value: 55_000, invested: 55_000, estimated: true });
    expect(assetValue("gold", { grams: 10, karat: "" }, ctx("2025-01-01", { goldPerGram: 7200 }))).toEqual({ value: 66_000, invested: 66_000 });
    expect(assetValue("sgb", { grams: 10, issue_price: 5000 }, ctx("2025-01-01"))).toMatchObject({ value: 50_000, estimated: true });
  });

  test("a loan's typed outstanding of 0 is present; an empty one gives the worked-out balance", () => {
    expect(assetValue("loan", { ...HOME_LOAN, outstanding: 0 }, ctx("2025-01-01"))).toEqual({ value: 0, invested: 1_000_000 });
    const worked = assetValue("loan", { ...HOME_LOAN, outstanding: "" }, ctx("2025-01-01"));
    expect(worked.estimated).toBe(true);
    expect(worked.value).toBeGreaterThan(900_000);
    expect(worked.value).toBeLessThan(1_000_000);
    // Before the loan was paid out nothing is owed or borrowed.
    expect(assetValue("loan", HOME_LOAN, ctx("2023-06-01"))).toMatchObject({ value: 0, invested: 0 });
  });

  test("a property with its share blank counts whole", () => {
    expect(assetValue("real_estate", { ownership_pct: "", current_value: 100, purchase_price: 50 }, ctx("2025-01-01"))).toEqual({ value: 100, invested: 50 });
  });

  test("a balance account's expected rate: its own, else the setting, else the default", () => {
    const d = { balance: 100_000, as_of: "2024-03-31" };
    const on = "2025-04-01";
    expect(assetValue("ppf", d, ctx(on)).value).toBeCloseTo(107_100, 2);
    expect(assetValue("ppf", d, ctx(on, { rates: { ppf: 0.08 } })).value).toBeCloseTo(108_000, 2);
    expect(assetValue("ppf", { ...d, rate: "7.5" }, ctx(on, { rates: { ppf: 0.08 } })).value).toBeCloseTo(107_500, 2);
    // No balance date: the balance is today's.
    expect(assetValue("ppf", { balance: 5 }, ctx(on))).toEqual({ value: 5, invested: 5 });
  });
});

describe("small savings read as deposits", () => {
  test.each([
    [{ scheme: "KVP", start: "2024-01-15" }, { maturity: "2033-08-15", payout_freq: "quarterly" }],
    [{ scheme: "KVP", start: "2024-01-15", maturity: "2030-01-01" }, { maturity: "2030-01-01" }],
    [{ scheme: "POMIS", payout: "payout" }, { payout_freq: "monthly" }],
    [{ scheme: "SCSS", payout: "payout" }, { payout_freq: "quarterly" }],
    [{ scheme: "SCSS", payout: "payout", payout_freq: "yearly" }, { payout_freq: "yearly" }],
  ])("%o", (data, want) => expect(normalizeSmallSaving(data)).toMatchObject({ ...want, simple_payout: true }));

  test("POMIS pays monthly: worth its principal, earning its rate", () => {
    const v = assetValue("small_saving", { scheme: "POMIS", principal: 900_000, rate: 7.4, start: "2024-01-01", maturity: "2029-01-01", payout: "payout" }, ctx("2025-01-01"));
    expect(v.value).toBe(900_000);
    expect(v.xirr!).toBeCloseTo(0.0765, 3);
  });
});

describe("nextDueDate", () => {
  test.each([
    ["2023-05-10", "yearly", "2025-06-01", "2026-05-10"],
    ["2023-05-10", "", "2025-06-01", "2026-05-10"],
    ["2025-01-31", "monthly", "2025-02-27", "2025-02-28"],
    ["2025-01-31", "monthly", "2025-03-01", "2025-03-31"],
    ["2025-01-10", "quarterly", "2025-01-10", "2025-01-10"],
    ["2020-01-01", "half-yearly", "2025-02-01", "2025-07-01"],
    ["2020-01-01", "single", "2025-01-01", null],
    ["2026-01-01", "single", "2025-01-01", "2026-01-01"],
    ["", "yearly", "2025-01-01", null],
    // The search gives up after 600 steps.
    ["1900-01-01", "monthly", "2100-01-01", "1950-01-01"],
  ])("%s %s on %s → %s", (date, frequency, on, want) => expect(nextDueDate(date, frequency, on)).toBe(want));
});

describe("form fields", () => {
  test("gold asks for a platform only when digital; other assets' holder is optional", () => {
    expect(institutionField("gold", { form: "Jewellery" })).toBeNull();
    expect(institutionField("gold", { form: "Digital gold" })).toEqual({ label: "Platform", placeholder: "MMTC-PAMP, SafeGold, broker…" });
    expect(institutionField("other_asset", {})).toEqual({ label: "Where it's held", optional: true });
    expect(institutionField("real_estate", {})).toBeNull();
  });

  test("an FD's TDS fields follow the account kind, the source and the payout", () => {
    const keys = (d: Record<string, unknown>) => visibleFields("fd", d).map((f) => f.key).filter((k) => k.startsWith("tds") || k === "payout_freq");
    expect(keys({})).toEqual(["tds_from", "tds_freq", "tds_rate"]);
    expect(keys({ account_kind: "nre" })).toEqual([]);
    expect(keys({ tds_from: "none" })).toEqual(["tds_from"]);
    expect(keys({ payout: "payout" })).toEqual(["payout_freq", "tds_from", "tds_rate"]);
  });

  test("a property kept in the ledger stops asking for cost and value; land has no completion date", () => {
    const keys = (d: Record<string, unknown>) => visibleFields("real_estate", d).map((f) => f.key);
    expect(keys({ kind: "Apartment" })).toContain("purchase_price");
    expect(keys({ kind: "Apartment", ledger: 1 })).not.toContain("purchase_price");
    expect(keys({ kind: "Plot" })).not.toContain("completed_on");
    expect(keys({ purchase_date: "1995-06-01" })).toContain("fmv_2001");
    expect(keys({ purchase_date: "2005-06-01" })).not.toContain("fmv_2001");
  });

  test("a loan's fields follow its kind", () => {
    const keys = (d: Record<string, unknown>) => visibleFields("loan", d).map((f) => f.key);
    expect(keys({ kind: "Home loan" })).toEqual(expect.arrayContaining(["staged", "rate_type", "benchmark", "property_id", "start", "emi"]));
    expect(keys({ kind: "Home loan", staged: "stages" })).toEqual(expect.arrayContaining(["disbursed_on", "first_payout", "pre_emi"]));
    expect(keys({ kind: "Gold loan" })).not.toContain("start");
    expect(keys({ kind: "Gold loan", repayment: "emi" })).toContain("start");
    expect(keys({ kind: "Car loan" })).toEqual(expect.arrayContaining(["vehicle", "depreciation", "lock_in_months", "foreclosure_pct"]));
    expect(keys({ kind: "Car loan" })).not.toContain("property_id");
    const principal = ASSET_TYPE_BY_KEY.loan.fields.find((f) => f.key === "principal")!;
    expect(principal.labelFor!({ kind: "Education loan" })).toBe("Amount sanctioned");
    expect(principal.labelFor!({ kind: "Home loan" })).toBe("Loan amount");
  });

  test("defaults, and the balance accounts' rate placeholders", () => {
    const asOf = ASSET_TYPE_BY_KEY.ppf.fields.find((f) => f.key === "as_of")!;
    expect(fieldDefault(asOf, "2025-05-01")).toBe("2025-05-01");
    expect(["ppf", "epf", "nps", "ssy"].map((t) => ASSET_TYPE_BY_KEY[t].fields.find((f) => f.key === "rate")!.placeholder)).toEqual(["7.10", "8.25", "10.00", "8.20"]);
  });
});

// Each date a holding asks for says whether it has happened (never after today) or may lie ahead.
test.each(ASSET_TYPES.flatMap((t) => t.fields.filter((f) => f.kind === "date").map((f) => [t.type, f.key, f] as const)))(
  "the %s date %s has a kind",
  (_, __, f) => {
    expect(f.dateKind).toBeDefined();
  },
);

test.each([
  ["fd", {}, "start", "happened"],
  ["fd", { history: [{ start: "2023-01-01" }] }, "start", "ahead"],
  ["fd", {}, "maturity", "ahead"],
  ["ppf", {}, "opened", "happened"],
  ["term", {}, "end_date", "ahead"],
  ["loan", {}, "start", "ahead"],
  ["real_estate", {}, "purchase_date", "happened"],
])("%s %j: %s is a date that %s", (type, data, key, kind) => {
  const f = ASSET_TYPE_BY_KEY[type].fields.find((x) => x.key === key)!;
  expect(dateKindOf(f, data)).toBe(kind);
});
