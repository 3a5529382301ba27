import { cashLedger, summarizeLedger } from "@/engines/cashLedger";
import { daysBetween } from "@/engines/dates";
import { monthRow, type Track } from "@/engines/growth";
import type { CashYear } from "@/state/portfolioQueries";
import { cashFigures, monthFigures } from "./cashFigures";
import { classTiles, monthMovers } from "./monthText";
import type { MonthChanges } from "./useMonthChanges";

const TODAY = "2026-02-16";

// A value that moves by `perDay` from `from`, so each holding moves its own way over a month.
const track = (key: string, bucket: Track["bucket"], perDay: number, from = "2025-01-10"): Track => ({
  key,
  label: `${key} - Direct Plan`,
  bucket,
  memberId: 1,
  estimated: key === "gold",
  liability: false,
  priceDate: null,
  value: (d) => (d < from ? 0 : 100_000 + perDay * daysBetween(from, d)),
  money: [{ date: from, amount: 100_000 }],
  capital: [{ date: from, amount: 100_000 }],
});

const tracks = [
  ...[40, 30, 20, 10, 5, 3].map((perDay, i) => track(`up${i}`, "mf_equity", perDay)),
  ...[-8, -4, -2].map((perDay, i) => track(`down${i}`, "stocks", perDay)),
  track("gold", "gold", 1),
];

function changes(keys: string[]): MonthChanges {
  const flows = cashLedger({ tracks, incomes: [], holdings: [], months: keys, asOf: TODAY, payroll: new Set(), sips: [] });
  return {
    rows: keys.map((k) => monthRow(tracks, [], k, TODAY, null)),
    flows: new Map(flows.map((m) => [m.key, m])),
    assets: tracks,
    hasIncome: false,
    incomeDue: 0,
    historyFailed: ["gold"],
  };
}

const year = (): CashYear => {
  const months = cashLedger({ tracks, incomes: [], holdings: [], months: ["2025-12", "2026-01", "2026-02"], asOf: TODAY, payroll: new Set(), sips: [] });
  return { months, year: summarizeLedger(months), hasIncome: false, rows: [], incomes: [] };
};

describe("the cash-flow figures", () => {
  test("the year's months, the month shown first and this month's change, all plain data", () => {
    const months = changes(["2025-12", "2026-01", "2026-02"]);
    const latest = changes(["2026-01", "2026-02"]);
    const figures = cashFigures(TODAY, year(), months, latest);
    // Kept in the ledger, they come back the same.
    expect(JSON.parse(JSON.stringify(figures))).toStrictEqual(figures);

    // The block shows the last month over first: January.
    const shown = figures.months!.shown!;
    expect(shown.key).toBe("2026-01");
    const jan = months.rows[1];
    expect(shown.flow).toBe(months.flows.get("2026-01"));
    const { tiles, held } = classTiles(tracks, jan);
    expect(shown.held).toBe(held);
    expect(shown.tiles).toEqual(tiles.map(({ key, label, start, growth, ret, estimated }) => ({ key, label, start, growth, ret, estimated })));
    // The five biggest gainers and two biggest losers, largest first.
    expect(shown.movers.map((m) => m.key)).toEqual(["up0", "up1", "up2", "up3", "up4", "down1", "down0"]);
    expect(shown.movers[0].growth).toBe(monthMovers(tracks, jan)[0].growth);

    const change = figures.change!;
    expect([change.prev.key, change.cur.key]).toEqual(["2026-01", "2026-02"]);
    expect(change.flow).toBe(latest.flows.get("2026-02"));
    expect(change.mover).toEqual({ key: "up0", label: "up0 - Direct Plan", growth: monthMovers(tracks, latest.rows[1])[0].growth });
    expect(figures.summary).toEqual(year().year);
  });

  test.each([
    ["nothing of the months worked out yet", undefined, undefined, { months: undefined, change: undefined }],
    ["a single month", changes(["2026-02"]), changes(["2026-02"]), { shown: "2026-02", change: null }],
  ])("with %s", (_, months, latest, want) => {
    const figures = cashFigures(TODAY, year(), months, latest);
    if ("shown" in want) expect(figures.months?.shown?.key).toBe(want.shown);
    else expect(figures.months).toBe(want.months);
    expect(figures.change).toBe(want.change);
  });

  test("a month picked later is worked out the same way as the one shown first", () => {
    const months = changes(["2025-12", "2026-01"]);
    expect(monthFigures(months, months.rows[1])).toEqual(cashFigures(TODAY, year(), months, undefined).months!.shown);
  });
});
