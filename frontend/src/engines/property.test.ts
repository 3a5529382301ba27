import { parseIncome } from "./income";
import {
  capitalCost,
  derivePropertyData,
  entryAmountOn,
  expandEntries,
  firstCapitalDate,
  linkedLoanOutstanding,
  loanStart,
  parseEntry,
  parseEntryData,
  propertyModel,
  propertyValueOn,
  saleOf,
  skippedMonths,
  withChange,
  withOverride,
  type PropertyEntry,
  type PropertyValueRow,
} from "./property";
import { entry, valuation } from "@/test/propertyEntries";

describe("recurring entries", () => {
  const maintenance = entry("maintenance", "2024-01-05", 3000, {
    frequency: "monthly",
    data: { changes: [{ from: "2025-01-01", amount: 3500 }], overrides: { "2024-06": 0 } },
  });

  test("a change takes over from its date; a month corrected to 0 is skipped", () => {
    const lines = expandEntries([maintenance], "2025-03-31");
    expect(lines.map((l) => `${l.date} ${l.amount}`)).toEqual([
      ...["01", "02", "03", "04", "05", "07", "08", "09", "10", "11", "12"].map((m) => `2024-${m}-05 3000`),
      "2025-01-05 3500",
      "2025-02-05 3500",
      "2025-03-05 3500",
    ]);
    expect(lines.every((l) => l.auto)).toBe(true);
    expect(skippedMonths(maintenance, "2025-03-31")).toEqual(["2024-06-05"]);
  });

  test("stopped on 31 March, nothing runs after 5 March", () => {
    const lines = expandEntries([{ ...maintenance, end_date: "2025-03-31" }], "2026-12-31");
    expect(lines[lines.length - 1].date).toBe("2025-03-05");
  });

  test("a corrected month is marked; the latest change of equal dates wins", () => {
    const e = entry("property_tax", "2024-04-01", 9000, {
      frequency: "quarterly",
      data: { changes: [{ from: "2024-10-01", amount: 9500 }, { from: "2024-10-01", amount: 9900 }, { from: "", amount: 1 }], overrides: { "2024-07": 12_000 } },
    });
    expect(expandEntries([e], "2024-12-31").map((l) => [l.amount, l.corrected])).toEqual([
      [9000, false],
      [12_000, true],
      [9900, false],
    ]);
    expect(entryAmountOn(e, "2024-09-30")).toBe(9000);
  });

  test("entries without a date or a positive amount yield nothing; one-offs wait for their date", () => {
    expect(expandEntries([entry("repair", "", 500), entry("repair", "2024-01-01", 0), entry("repair", "2025-01-01", 700)], "2024-12-31")).toEqual([]);
  });

  test.each([
    ['{"changes":[{"from":"2025-01-01","amount":"3,500"}],"overrides":{"2024-06":0},"extra":1}', { changes: [{ from: "2025-01-01", amount: 3500 }], overrides: { "2024-06": 0 } }],
    ["not json", { changes: [], overrides: {} }],
    ['{"changes":{},"overrides":[]}', { changes: [], overrides: {} }],
    [null, { changes: [], overrides: {} }],
  ])("entry data %s reads leniently", (text, want) => expect(parseEntryData(text)).toEqual(want));

  test("changes are kept by date, one per date; corrections are set and cleared", () => {
    const d = withChange(withChange({ changes: [{ from: "2025-01-01", amount: 3500 }], overrides: {} }, "2024-07-01", 3200), "2025-01-01", 3600);
    expect(d.changes).toEqual([{ from: "2024-07-01", amount: 3200 }, { from: "2025-01-01", amount: 3600 }]);
    expect(withOverride(withOverride(d, "2024-06", 0), "2024-06", null).overrides).toEqual({});
  });
});

describe("value on a date", () => {
  const bought = [entry("purchase", "2022-01-01", 5_000_000), entry("stamp_registration", "2022-01-01", 350_000)];
  const model = (entries: PropertyEntry[], values: PropertyValueRow[], data: Record<string, unknown> = {}) =>
    propertyModel(data, { entries, values, loans: [], rents: [] });

  test("a valuation fixes the ratio to money put in; between it runs straight; after it stays", () => {
    const m = model(bought, [valuation("2024-01-01", 6_675_000)]);
    expect(6_675_000 / capitalCost(expandEntries(bought, "2024-01-01"), "2024-01-01")).toBeCloseTo(1.2477, 4);
    expect(propertyValueOn(m, "2021-12-31")).toBe(0);
    expect(propertyValueOn(m, "2022-01-01")).toBe(5_350_000);
    // 365 of 730 days: halfway between cost and the valuation.
    expect(propertyValueOn(m, "2023-01-01")).toBeCloseTo(6_012_500, 2);
    expect(propertyValueOn(m, "2024-01-01")).toBeCloseTo(6_675_000, 6);
    expect(propertyValueOn(m, "2030-06-01")).toBeCloseTo(6_675_000, 6);
  });

  test("a flat paid in stages rises by each stage's cost times the ratio", () => {
    const stages = [entry("construction", "2020-01-01", 1_000_000), entry("construction", "2022-01-01", 500_000)];
    const m = model(stages, [valuation("2021-01-01", 1_200_000)]);
    expect(propertyValueOn(m, "2021-06-01")).toBeCloseTo(1_200_000, 6);
    expect(propertyValueOn(m, "2022-01-01")).toBeCloseTo(1_800_000, 6);
  });

  test("without capital entries: the latest valuation, or the earliest before any", () => {
    const m = model([], [valuation("2023-01-01", 4_000_000), valuation("2024-01-01", 4_500_000), valuation("2024-06-01", 0)]);
    expect(propertyValueOn(m, "2022-01-01")).toBe(4_000_000);
    expect(propertyValueOn(m, "2024-03-01")).toBe(4_500_000);
    expect(propertyValueOn(m, "2025-01-01")).toBe(4_500_000);
    expect(propertyValueOn(model([], []), "2025-01-01")).toBe(0);
  });

  test("a model given new entries, valuations or share is valued from them", () => {
    const m = model(bought, [valuation("2024-01-01", 6_675_000)]);
    expect(propertyValueOn(m, "2024-01-01")).toBeCloseTo(6_675_000, 6);
    m.values = [valuation("2024-01-01", 8_025_000)];
    expect(propertyValueOn(m, "2024-01-01")).toBeCloseTo(8_025_000, 6);
    m.entries = [...bought, entry("sale", "2024-06-01", 9_000_000)];
    expect(propertyValueOn(m, "2024-06-01")).toBe(0);
    m.share = 0.5;
    expect(propertyValueOn(m, "2024-01-01")).toBeCloseTo(4_012_500, 6);
  });

  test("a valuation on the purchase day holds from that day", () => {
    expect(propertyValueOn(model(bought, [valuation("2022-01-01", 6_000_000)]), "2022-01-01")).toBeCloseTo(6_000_000, 6);
  });

  test("a sale makes it worth nothing from the sale date; a share scales it", () => {
    const sold = [...bought, entry("sale", "2025-01-01", 9_000_000), entry("sale_cost", "2025-01-01", 100_000)];
    const m = model(sold, [valuation("2024-01-01", 6_675_000)], { ownership_pct: "50" });
    expect(propertyValueOn(m, "2024-12-31")).toBeCloseTo(3_337_500, 6);
    expect(propertyValueOn(m, "2025-01-01")).toBe(0);
    expect(saleOf(expandEntries(sold, "9999-12-31"))).toEqual({ date: "2025-01-01", price: 9_000_000, costs: 100_000 });
    expect(firstCapitalDate(expandEntries(sold, "9999-12-31"))).toBe("2022-01-01");
  });
});

describe("the asset's own data from its ledger", () => {
  const bought = [entry("purchase", "2022-01-01", 5_000_000), entry("stamp_registration", "2022-01-01", 350_000)];

  test("cost and the latest valuation, whole property, with the share left to the arithmetic", () => {
    const { data, isClosed } = derivePropertyData({ ownership_pct: 50, closed: { date: "x" } }, bought, [valuation("2024-01-01", 6_675_000)], "2025-01-01");
    expect(data).toEqual({ ownership_pct: 50, ledger: 1, purchase_price: 5_350_000, purchase_date: "2022-01-01", current_value: 6_675_000, valued_on: "2024-01-01" });
    expect(isClosed).toBe(0);
  });

  test("a later stage scales the last valuation; no valuation means cost", () => {
    const later = [...bought, entry("improvement", "2024-06-01", 650_000)];
    expect(derivePropertyData({}, later, [valuation("2024-01-01", 6_420_000)], "2025-01-01").data).toMatchObject({
      purchase_price: 6_000_000,
      current_value: 7_200_000,
      valued_on: "2024-01-01",
    });
    expect(derivePropertyData({}, later, [], "2025-01-01").data).toMatchObject({ current_value: 6_000_000, valued_on: "2024-06-01" });
  });

  test("a sale closes the asset once its date has come", () => {
    const sold = [...bought, entry("sale", "2025-02-01", 9_000_000), entry("sale_cost", "2025-02-01", 100_000)];
    expect(derivePropertyData({}, sold, [], "2025-01-31")).toMatchObject({ data: { closed: { date: "2025-02-01", amount: 8_900_000 } }, isClosed: 0 });
    expect(derivePropertyData({}, sold, [], "2025-02-01").isClosed).toBe(1);
  });
});

describe("linked loans and the model", () => {
  const loan = { kind: "Home loan", principal: 4_000_000, rate: 8.5, start: "2022-02-05", months: 240 };

  test("a loan starts at its first payout and owes nothing before", () => {
    expect(loanStart(loan)).toBe("2022-01-05");
    expect(loanStart({ start: "2022-02-05" })).toBe("2022-01-05");
    expect(loanStart({})).toBe("9999-12-31");
    expect(linkedLoanOutstanding(loan, "2022-01-04", "2025-01-01")).toBe(0);
    expect(linkedLoanOutstanding(loan, "2022-01-05", "2025-01-01")).toBe(4_000_000);
    expect(linkedLoanOutstanding({ ...loan, start: "" }, "2024-01-01", "2025-01-01")).toBe(0);
  });

  test("the model reads the asset leniently", () => {
    const rent = parseIncome({ id: 3, member_id: 1, kind: "rent", name: "Flat", amount: 25_000, frequency: "monthly", start: "2024-01-01", end_date: null, data: "{}" });
    const m = propertyModel(
      { ownership_pct: "abc", kind: "Apartment", completed_on: "", fmv_2001: "20,00,000" },
      { entries: [parseEntry({ id: 1, asset_id: 1, date: "2022-01-01", kind: "purchase", amount: "100", frequency: null, end_date: null, note: null, data: "oops" })], values: [], loans: [{ id: 2, name: "L", data: loan }], rents: [rent] },
    );
    expect(m).toMatchObject({ share: 1, use: "self_occupied", completedOn: null, loans: [loan], rents: [rent] });
    expect(m.entries[0]).toMatchObject({ amount: 100, data: { changes: [], overrides: {} } });
    expect(propertyModel({ fmv_2001: "" }).fmv2001).toBeNull();
  });
});
