import { indicatorRows, quoteUnit, readIndicatorCache, readQuoteScale, stripBaseDates } from "./priceRefresh";

test.each<[string | null, string | null, number]>([
  ["GBp", "GBP", 0.01],
  ["GBX", "GBP", 0.01],
  ["ZAc", "ZAR", 0.01],
  ["ILA", "ILS", 0.01],
  ["usd", "USD", 1],
  ["GBP", "GBP", 1],
  [null, null, 1],
  ["", null, 1],
  ["US DOLLAR", null, 1],
  ["ÉUR", null, 1],
  ["EU", null, 1],
  ["<b>", null, 1],
  ["US1", null, 1],
])("a quote in %j is %j at scale %d", (code, currency, scale) => {
  expect(quoteUnit(code)).toEqual({ currency, scale });
});

test.each<[string | null, number]>([
  ["0.01", 0.01],
  ["", 1],
  ["-2", 1],
  ["abc", 1],
  [null, 1],
])("a stored scale %j reads %d", (text, scale) => {
  expect(readQuoteScale(text)).toBe(scale);
});

test("base dates are the ends of last month and last year", () => {
  expect(stripBaseDates("2025-03-15")).toEqual({ month: "2025-02-28", year: "2024-12-31" });
  expect(stripBaseDates("2025-01-02")).toEqual({ month: "2024-12-31", year: "2024-12-31" });
});

test.each(["not json", "[]", '"text"', '{"fetchedAt":"x"}', '{"quotes":[]}'])("%s is no cache", (text) => {
  expect(readIndicatorCache(text)).toBeNull();
});

test("strip rows: changes against the previous close and the bases, null where a base is missing", () => {
  const cache = readIndicatorCache(
    JSON.stringify({
      fetchedAt: "2025-03-15T10:00:00.000Z",
      quotes: { "^NSEI": { price: 22_000, prev: 21_780, date: "2025-03-14" }, "^GSPC": { price: 0, prev: 1, date: null } },
      baseMonth: "2025-03",
      bases: { "^NSEI": { month: 20_000, year: null } },
    }),
  );
  const rows = indicatorRows(cache);
  expect(rows.map((r) => r.indicator.name)).toEqual(["Nifty 50", "Sensex", "S&P 500", "Nasdaq", "USD / INR"]);
  expect(rows[0]).toMatchObject({ level: 22_000, date: "2025-03-14", day: 220, ytdPct: null });
  expect(rows[0].dayPct).toBeCloseTo(220 / 21_780);
  expect(rows[0].mtdPct).toBeCloseTo(0.1);
  expect(rows[2]).toMatchObject({ level: null, day: null, dayPct: null });
  expect(indicatorRows(null).every((r) => r.level === null)).toBe(true);
});
