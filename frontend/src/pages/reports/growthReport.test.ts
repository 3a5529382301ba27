import type { GrowthTracksResult } from "@/data/portfolio";
import { addDays, daysBetween } from "@/engines/dates";
import { monthlySeries, tracksXirr, withLiabilities, yearRows, type Track } from "@/engines/growth";
import { netWorthPoints, rangeStart } from "@/ui/charts";
import { buildReport, readyReport } from "./growthReport";

const TODAY = "2026-12-16";

// A value that moves with the date, so a value asked for the wrong day shows in the figures.
const track = (key: string, over: Partial<Track>, perDay: number, from: string): Track => ({
  key,
  label: key,
  bucket: "fixed",
  memberId: 1,
  estimated: false,
  liability: false,
  priceDate: null,
  value: (d) => (d < from ? 0 : 100_000 + perDay * daysBetween(from, d)),
  money: [{ date: from, amount: 100_000 }],
  capital: [{ date: from, amount: 100_000 }],
  ...over,
});

const data = (): GrowthTracksResult => ({
  tracks: [
    track("fd", {}, 20, "2012-05-10"),
    track("fund", { bucket: "mf_equity", money: [{ date: "2015-01-05", amount: 100_000 }, { date: addDays(TODAY, -40), amount: -5_000 }] }, 55, "2015-01-05"),
    track("gold", { bucket: "gold" }, 9, "2019-08-01"),
    track("loan", { liability: true, bucket: "other" }, -10, "2020-02-15"),
  ],
  historyAt: null,
  historyFailed: [],
  hasHistory: true,
  members: [],
  excluded: ["gold"],
});

describe("the wealth-growth report", () => {
  test.each([
    ["fy", 10],
    ["calendar", 3],
    ["fy", null],
  ] as const)("built in slices it holds the figures worked out at once (%s, %s years of chart)", async (basis, years) => {
    const d = data();
    expect(readyReport(d, basis, TODAY)).toBeUndefined();
    const [report, shared] = await Promise.all([buildReport(d, basis, TODAY, years), buildReport(d, basis, TODAY, years)]);
    expect(shared).toBe(report);
    expect(readyReport(d, basis, TODAY)).toBe(report);

    // Left out: the excluded class from the assets; the loan from the assets but not from the loans.
    expect(report.assets.map((t) => t.key)).toEqual(["fd", "fund"]);
    expect(report.loans.map((t) => t.key)).toEqual(["loan"]);
    const fresh = data();
    const assets = fresh.tracks.filter((t) => t.key === "fd" || t.key === "fund");
    const loans = fresh.tracks.filter((t) => t.liability);
    const { figures } = report;
    expect(figures.rows).toEqual(withLiabilities(yearRows(assets, basis, TODAY), loans));
    expect(figures.xirr).toBe(tracksXirr(assets, TODAY));
    expect(figures.today).toBe(TODAY);

    // The chart's points for the range are ready, and are what the chart would work out itself.
    const points = netWorthPoints(report.assets, report.loans, TODAY, years);
    expect(netWorthPoints(report.assets, report.loans, TODAY, years)).toBe(points);
    const series = monthlySeries([...assets, ...loans], rangeStart(assets, TODAY, years), TODAY);
    expect(points.points.map((p) => [p.date, p.net, p.own])).toEqual(series.map((p) => [p.date, p.assets - p.liabilities, p.invested - p.liabilities]));

    // What the screen opens on is plain data, the same after a trip through JSON (kept in the ledger),
    // the chart over the range a person lands on among it, whatever range was asked for.
    expect(JSON.parse(JSON.stringify(figures))).toStrictEqual(figures);
    expect(figures.chart).toBe(netWorthPoints(report.assets, report.loans, TODAY, 10));
    expect(figures.hasLoans).toBe(true);
    expect(figures.excluded).toEqual(["gold"]);
  });

  test.each([
    ["an estimated asset and no loan", { fund: { estimated: true }, loan: { money: [], value: () => 0 } }, { estimated: ["fund"], hasLoans: false }],
    ["a loan paid off before the first year", { loan: { money: [{ date: "1999-01-01", amount: 1000 }], value: () => 0 } }, { estimated: [], hasLoans: false }],
  ] as Array<[string, Record<string, Partial<Track>>, { estimated: string[]; hasLoans: boolean }]>)("the figures name %s", async (_, over, want) => {
    const d = data();
    d.tracks = d.tracks.map((t) => ({ ...t, ...over[t.key] }));
    const { figures } = await buildReport(d, "fy", TODAY, 10);
    expect({ estimated: figures.estimated, hasLoans: figures.hasLoans }).toEqual(want);
  });

  test("with no assets there is nothing to report, loans or not", async () => {
    const d = data();
    d.tracks = d.tracks.filter((t) => t.liability);
    expect((await buildReport(d, "fy", TODAY, 10)).figures.rows).toEqual([]);
  });

  test("a build that fails is tried afresh by the next caller", async () => {
    const d = data();
    let broken = true;
    const own = d.tracks[0].value;
    d.tracks[0].value = (t) => {
      if (broken) throw new Error("bad row");
      return own(t);
    };
    await expect(buildReport(d, "fy", TODAY, 10)).rejects.toThrow("bad row");
    expect(readyReport(d, "fy", TODAY)).toBeUndefined();
    broken = false;
    expect((await buildReport(d, "fy", TODAY, 10)).figures.rows.length).toBeGreaterThan(0);
  });
});
