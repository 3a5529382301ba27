import { fmtForeign, fmtNum, fmtUnits, inr, inrChange, inrShort, parseAmount, pct, pctYear, toMinor } from "./money";

describe("inrShort", () => {
  test.each([
    [0, "₹0"],
    [99_999, "₹99,999"],
    [99_999.6, "₹1.00 L"],
    [1_00_000, "₹1.00 L"],
    [9_99_999, "₹10.0 L"],
    [12_34_567, "₹12.3 L"],
    [99_94_999, "₹99.9 L"],
    [99_99_999, "₹1.00 Cr"],
    [1_00_00_000, "₹1.00 Cr"],
    [1_50_00_000, "₹1.50 Cr"],
    [123_45_00_000, "₹123 Cr"],
    [1234_00_00_000, "₹1234 Cr"],
    [-0.4, "₹0"],
    [-1_50_000, "−₹1.50 L"],
    [-500, "−₹500"],
    // halves round up, also where arithmetic lands a hair under the half
    [12_45_000, "₹12.5 L"],
    [-12_45_000, "−₹12.5 L"],
    [(12_45_000 / 1091) * 1091, "₹12.5 L"],
    [-((12_45_000 / 1091) * 1091), "−₹12.5 L"],
    [12_44_999.4, "₹12.4 L"],
    [24_95_000, "₹25.0 L"],
    [(24_95_000 / 303) * 303, "₹25.0 L"],
    [-24_95_000, "−₹25.0 L"],
    [1_23_500, "₹1.24 L"],
    [-1_23_500, "−₹1.24 L"],
    [1_23_499, "₹1.23 L"],
    [9_99_500, "₹10.0 L"],
    [99_95_000, "₹1.00 Cr"],
    [2_34_50_000, "₹2.35 Cr"],
    [-2_34_50_000, "−₹2.35 Cr"],
    [123_50_00_000, "₹124 Cr"],
    [Number.NaN, "—"],
    [Number.POSITIVE_INFINITY, "—"],
  ])("%d reads %s", (value, text) => {
    expect(inrShort(value)).toBe(text);
  });
  test("takes another symbol and refuses non-numbers", () => {
    expect(inrShort(2_50_000, "")).toBe("2.50 L");
    expect(inrShort(null)).toBe("—");
    expect(inrShort(undefined)).toBe("—");
  });
});

describe("inr", () => {
  test.each([
    [1234.5, "₹1,235"],
    [-0.4, "₹0"],
    [-12345, "−₹12,345"],
    [123456789, "₹12,34,56,789"],
    [0, "₹0"],
    [Number.NaN, "—"],
  ])("%d reads %s", (value, text) => {
    expect(inr(value)).toBe(text);
  });
  test("compact defers to inrShort", () => {
    expect(inr(12_34_567, true)).toBe("₹12.3 L");
  });
});

describe("inrChange", () => {
  test.each<[number, boolean, string]>([
    [0, false, "₹0"],
    [0.3, true, "₹0"],
    [500, false, "+₹500"],
    [-2_00_000, false, "−₹2.00 L"],
    [-2_00_000, true, "−₹2,00,000"],
    [Number.NaN, false, "—"],
  ])("%d (full %s) reads %s", (value, full, text) => {
    expect(inrChange(value, full)).toBe(text);
  });
});

describe("fmtNum and fmtUnits", () => {
  test.each<[number, number, string]>([
    [-0.004, 2, "0.00"],
    [-0.005, 2, "−0.01"],
    [1234567.891, 2, "12,34,567.89"],
    [1234567.5, 0, "12,34,568"],
    [-0.4, 0, "0"],
    [-0.5, 0, "−1"],
    [-1234, 0, "−1,234"],
    [7, -1, "7"],
  ])("fmtNum(%d, %i) reads %s", (value, digits, text) => {
    expect(fmtNum(value, digits)).toBe(text);
  });
  test("non-numbers are a dash", () => {
    expect(fmtNum(Number.NaN)).toBe("—");
    expect(fmtUnits(Number.NaN)).toBe("—");
  });
  test("units keep up to three decimals", () => {
    expect(fmtUnits(123456.78912)).toBe("1,23,456.789");
    expect(fmtUnits(10)).toBe("10");
  });
});

describe("percentages", () => {
  test("pctYear shows the magnitude a year", () => {
    expect(pctYear(0.1234)).toBe("12.3% a year");
    expect(pctYear(-0.05)).toBe("5.0% a year");
    expect(pctYear(null)).toBe("—");
    expect(pctYear(Number.NaN)).toBe("—");
  });
  test("pct keeps the plain minus", () => {
    expect(pct(-0.05)).toBe("-5.0%");
    expect(pct(0.12345, 2)).toBe("12.35%");
    expect(pct(0.5, 0)).toBe("50%");
    expect(pct(undefined)).toBe("—");
  });
});

describe("fmtForeign", () => {
  test.each([
    [1234.5, "USD", "$1,234.5"],
    [-20, "EUR", "−€20"],
    [-0.001, "GBP", "£0"],
    [100, "AED", "AED 100"],
    [10, "CHF", "CHF 10"],
    [1000000, "JPY", "¥1,000,000"],
  ])("%d %s reads %s", (amount, code, text) => {
    expect(fmtForeign(amount, code)).toBe(text);
  });
});

describe("parseAmount", () => {
  test.each<[string | number | null | undefined, number | null]>([
    ["₹1,25,000", 125000],
    ["1.5 cr", 15000000],
    ["2 Crores", 20000000],
    ["12L", 1200000],
    ["1.2 lakhs", 120000],
    ["3 lacs", 300000],
    ["Rs. 500", 500],
    ["INR 750", 750],
    ["2.5k", 2500],
    [" \u2212 ₹1,200 ", -1200],
    ["\u20131200", -1200],
    ["12%", 12],
    [".5", 0.5],
    ["abc", null],
    ["", null],
    ["   ", null],
    ["1.2.3", null],
    ["5 m", null],
    [42, 42],
    [Number.NaN, null],
    [null, null],
    [undefined, null],
  ])("%j gives %s", (input, out) => {
    expect(parseAmount(input)).toBe(out);
  });
});

describe("toMinor", () => {
  test.each([
    [12.34, 1234],
    [-0.025, -2],
    [0.025, 3],
    [-2.5 / 100, -2],
    [1.005, 100],
    [-1234.56, -123456],
  ])("%d rupees are %i paise", (rupees, paise) => {
    expect(toMinor(rupees)).toBe(paise);
  });
});
