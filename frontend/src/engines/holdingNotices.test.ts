import type { LedgerTxn } from "./corporateActions";
import { nearestPrice, quoteCode, ratioText, splitCandidates, splitChain, yieldText } from "./holdingNotices";

let nextId = 0;
const t = (date: string, type: string, units: number, price: number | null, rupees: number): LedgerTxn => ({
  id: ++nextId,
  date,
  type,
  units,
  price,
  amount_minor: Math.round(rupees * 100),
});
const buy = (date: string, units: number, price: number) => t(date, "buy", units, price, units * price);
const weekly = (from: string, value: number, to = "2025-12-31") => {
  const out = [];
  for (let d = Date.parse(from); d <= Date.parse(to); d += 7 * 86_400_000) out.push({ date: new Date(d).toISOString().slice(0, 10), value });
  return out;
};

describe("nearestPrice", () => {
  const series = [
    { date: "2025-01-01", value: 100 },
    { date: "2025-01-08", value: 0 },
    { date: "2025-01-15", value: 110 },
    { date: "2025-02-10", value: 120 },
  ];
  test.each([
    ["2025-01-01", 100],
    ["2025-01-08", 100], // 7 days either way: the earlier of equals; a zero close never counts
    ["2025-01-09", 110],
    ["2025-01-25", 110],
    ["2025-01-26", null], // 11 days from the nearest
    ["2025-02-20", 120],
  ])("on %s", (date, value) => {
    expect(nearestPrice(series, date)).toBe(value);
  });
});

describe("splitChain", () => {
  const splits = [
    { date: "2024-06-01", nav: 2 },
    { date: "2025-03-01", nav: 5 },
  ];
  const series = [{ date: "2024-01-05", value: 100 }];
  test.each([
    ["both splits explain 1,000 against 100", 1_000, ["2024-06-01", "2025-03-01"]],
    ["the later one alone explains 500", 500, ["2025-03-01"]],
    ["nothing to explain at 110", 110, []],
    ["a gap no chain explains", 300, null],
  ])("%s", (_, paid, dates) => {
    const chain = splitChain(buy("2024-01-01", 10, paid), splits, series);
    expect(chain === null ? null : chain.map((s) => s.date)).toEqual(dates);
  });

  test("the price falls back to amount ÷ units; no market price gives none", () => {
    expect(splitChain(t("2024-01-01", "buy", 10, null, 5_000), splits, series)?.map((s) => s.date)).toEqual(["2025-03-01"]);
    expect(splitChain(buy("2023-01-01", 10, 200), splits, series)).toBeNull();
  });
});

describe("splitCandidates", () => {
  const today = "2025-12-31";

  test("a 2-for-1 split the ledger lacks, confirmed by the price paid", () => {
    const txns = [buy("2025-01-10", 40, 2_000), buy("2025-02-10", 10, 2_100)];
    const candidates = splitCandidates(txns, [{ date: "2025-06-02", nav: 2 }], weekly("2025-01-06", 1_000), today);
    expect(candidates).toEqual([{ date: "2025-06-02", ratio: 2, heldBefore: 50, units: 50 }]);
    expect(ratioText(candidates[0].ratio)).toBe("1:1 bonus or 2-for-1 split");
  });

  test("a price already adjusted for the split gives no notice", () => {
    expect(splitCandidates([buy("2025-01-10", 40, 1_000)], [{ date: "2025-06-02", nav: 2 }], weekly("2025-01-06", 1_000), today)).toEqual([]);
  });

  test("two missing splits: the first one's units count in the second's holding", () => {
    const splits = [{ date: "2025-03-03", nav: 2 }, { date: "2025-09-01", nav: 1.5 }];
    const candidates = splitCandidates([buy("2025-01-10", 10, 3_000)], splits, weekly("2025-01-06", 1_000), today);
    expect(candidates.map((c) => [c.date, c.heldBefore, c.units])).toEqual([
      ["2025-03-03", 10, 10],
      ["2025-09-01", 20, 10],
    ]);
  });

  test.each([
    ["a bonus recorded within 45 days", [t("2025-07-10", "bonus", 40, null, 0)]],
    ["a split recorded before the date", [t("2025-05-20", "split", 40, null, 0)]],
  ])("%s counts the split as recorded", (_, marks) => {
    const txns = [buy("2025-01-10", 40, 2_000), ...marks];
    expect(splitCandidates(txns, [{ date: "2025-06-02", nav: 2 }], weekly("2025-01-06", 1_000), today)).toEqual([]);
  });

  test("nothing without a purchase before the split, nothing held, a future split or a reverse split", () => {
    const series = weekly("2025-01-06", 1_000);
    expect(splitCandidates([buy("2025-07-10", 40, 2_000)], [{ date: "2025-06-02", nav: 2 }], series, today)).toEqual([]);
    expect(splitCandidates([buy("2025-01-10", 40, 2_000), t("2025-03-01", "sell", -40, 2_000, -80_000)], [{ date: "2025-06-02", nav: 2 }], series, today)).toEqual([]);
    expect(splitCandidates([buy("2025-01-10", 40, 2_000)], [{ date: "2026-06-02", nav: 2 }], series, today)).toEqual([]);
    expect(splitCandidates([buy("2025-01-10", 40, 500)], [{ date: "2025-06-02", nav: 0.5 }], series, today)).toEqual([]);
  });
});

describe("texts", () => {
  test.each([
    [2, "1:1 bonus or 2-for-1 split"],
    [1.5, "1:2 bonus or 1.5-for-1 split"],
    [3, "2:1 bonus or 3-for-1 split"],
    [1.2, "1:5 bonus or 1.2-for-1 split"],
    [12, "12-for-1 split"],
    [1.23456, "1.2346-for-1 split"],
  ])("ratio %d", (ratio, text) => {
    expect(ratioText(ratio)).toBe(text);
  });

  test.each([
    [0.0085, "0.85%"],
    [0.0999, "9.99%"],
    [0.1, "10.0%"],
    [0.123, "12.3%"],
  ])("yield %d", (v, text) => {
    expect(yieldText(v)).toBe(text);
  });

  test.each([
    ["tmpv", "TMPV.NS", true],
    ["  m&m ", "M&M.NS", true],
    ["^NSEI", "^NSEI", true],
    ["brk-b", "BRK-B.NS", true],
    ["aapl.us", "AAPL.US", true],
    ["EURINR=X", "EURINR=X", true],
    ["", "", false],
    ["TMPV NS", "TMPV NS.NS", false],
    ["A/B", "A/B.NS", false],
    ["X".repeat(28), `${"X".repeat(28)}.NS`, false],
    ["X".repeat(27), `${"X".repeat(27)}.NS`, true],
  ])("code %j", (typed, code, valid) => {
    expect(quoteCode(typed)).toEqual({ code, valid });
  });
});
