import type { Track } from "@/engines/growth";
import { axisMoney, dotAllocation, hasMoney, moneyTicks, monthTick, niceTicks, rangeStart, squarify, wealthSummary, yearStartTick } from "./scales";

describe("niceTicks", () => {
  it.each([
    [[1_234_567], [0, 500_000, 1_000_000, 1_500_000]],
    [[100, -30], [-50, 0, 50, 100]],
    [[0, 0], [0]],
    [[10], [0, 2.5, 5, 7.5, 10]],
    [[85_00_000], [0, 25_00_000, 50_00_000, 75_00_000, 1_00_00_000]],
  ])("niceTicks(%j) = %j", (args, ticks) => {
    expect(niceTicks(...(args as [number, number?]))).toEqual(ticks);
  });
});

test.each([
  ["2031-01-05", "2031"],
  ["2031-02-05", ""],
  ["2030-12-31", ""],
])("the year label of %s is %j", (date, label) => expect(yearStartTick(date)).toBe(label));

describe("moneyTicks", () => {
  it.each([
    ["a few rupees still step by a thousand", [4, 3], {}, [0, 1_000]],
    ["nothing but zero", [0], {}, [0]],
    ["no values at all", [], {}, [0]],
    ["a single point", [5_00_000], {}, [0, 2_00_000, 4_00_000, 6_00_000]],
    ["a value that cannot be negative keeps the axis at 0", [-2_00_000, 5_00_000], {}, [0, 2_00_000, 4_00_000, 6_00_000]],
    ["a signed chart reaches below 0", [-30_000, 1_00_000], { signed: true }, [-50_000, 0, 50_000, 1_00_000]],
    ["a signed chart with nothing below 0 starts at 0", [20_000, 1_00_000], { signed: true }, [0, 25_000, 50_000, 75_000, 1_00_000]],
    ["a signed chart whose only negative is rounding starts at 0", [-0.3, -1e-9, 3_60_000], { signed: true }, [0, 1_00_000, 2_00_000, 3_00_000, 4_00_000]],
    ["a signed chart with a rupee below 0 reaches below", [-1, 3_60_000], { signed: true }, [-1_00_000, 0, 1_00_000, 2_00_000, 3_00_000, 4_00_000]],
    ["a raised bottom", [90_000, 1_20_000], { from: 76_500 }, [60_000, 80_000, 1_00_000, 1_20_000]],
    ["a raised bottom above every value stays at 0", [500], { from: 9_000 }, [0, 1_000]],
    ["gaps are skipped", [null, Number.NaN, 2_000], {}, [0, 1_000, 2_000]],
  ])("%s", (_, values, options, ticks) => {
    expect(moneyTicks(values as Array<number | null>, options)).toEqual(ticks);
  });
});

describe("hasMoney", () => {
  it.each([
    [[], false],
    [[0, 0.2, -0.4], false],
    [[null, Number.NaN, undefined], false],
    [[0, 1], true],
    [[-3], true],
  ])("%j → %s", (values, has) => {
    expect(hasMoney(values as Array<number | null | undefined>)).toBe(has);
  });
});

describe("monthTick", () => {
  it.each([
    ["2025-03-31", "Mar '25"],
    ["2024-12-01", "Dec '24"],
    ["2000-01-15", "Jan '00"],
  ])("%s → %s", (date, tick) => {
    expect(monthTick(date)).toBe(tick);
  });
});

describe("axisMoney", () => {
  it.each([
    [2_00_000, "₹2 L"],
    [1_50_00_000, "₹1.5 Cr"],
    [1_00_00_000, "₹1 Cr"],
    [12_50_000, "₹12.5 L"],
    [1_23_000, "₹1.23 L"],
    [50_000, "₹50,000"],
    [0, "₹0"],
    [-2_00_000, "−₹2 L"],
  ])("%d → %s", (v, text) => {
    expect(axisMoney(v)).toBe(text);
  });
});

describe("dotAllocation", () => {
  const items = (...values: number[]) => values.map((value, i) => ({ key: String.fromCharCode(97 + i), value }));
  it.each([
    ["three equal items", items(1, 1, 1), [34, 33, 33]],
    ["99.5 % and 0.5 %", items(99.5, 0.5), [99, 1]],
    ["the surplus comes from the largest", items(97, 1, 1, 0.5, 0.5), [96, 1, 1, 1, 1]],
    ["exact per cents", items(60, 40), [60, 40]],
    ["equal remainders in the given order", items(12.5, 12.5, 75), [13, 12, 75]],
  ])("%s", (_, given, dots) => {
    const out = dotAllocation(given);
    expect(out.map((d) => d.dots)).toEqual(dots);
    expect(out.reduce((s, d) => s + d.dots, 0)).toBe(100);
  });

  it("leaves out items without a positive value and gives nothing when none is left", () => {
    expect(dotAllocation(items(0, -5, 10)).map((d) => [d.key, d.dots])).toEqual([["c", 100]]);
    expect(dotAllocation(items(0, 0))).toEqual([]);
  });
});

describe("squarify", () => {
  const area = (t: { w: number; h: number }) => t.w * t.h;
  it.each([
    ["one item", [5], 1.6],
    ["two items", [3, 1], 1.6],
    ["a long tail", [50, 20, 10, 8, 5, 4, 2, 1], 2],
    ["equal items", [1, 1, 1, 1, 1, 1], 1.6],
  ])("%s: areas proportional to values, tiles inside the canvas and not overlapping", (_, values, aspect) => {
    const tiles = squarify(values.map((value) => ({ value })), aspect);
    const total = values.reduce((s, v) => s + v, 0);
    expect(tiles).toHaveLength(values.length);
    for (const t of tiles) {
      expect(area(t) / 100).toBeCloseTo((t.item.value / total) * 100, 6);
      expect(t.x).toBeGreaterThanOrEqual(-1e-9);
      expect(t.y).toBeGreaterThanOrEqual(-1e-9);
      expect(t.x + t.w).toBeLessThanOrEqual(100 + 1e-9);
      expect(t.y + t.h).toBeLessThanOrEqual(100 + 1e-9);
    }
    for (const a of tiles)
      for (const b of tiles) {
        if (a === b) continue;
        const overlapW = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
        const overlapH = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
        expect(overlapW <= 1e-9 || overlapH <= 1e-9).toBe(true);
      }
  });

  it("fills the whole canvas with one item, largest first, and drops what is not positive", () => {
    expect(squarify([{ value: 7 }])).toEqual([{ item: { value: 7 }, x: 0, y: 0, w: 100, h: 100 }]);
    expect(squarify([{ value: 1 }, { value: 0 }, { value: 3 }]).map((t) => t.item.value)).toEqual([3, 1]);
    expect(squarify([])).toEqual([]);
  });
});

describe("wealthSummary and the chart range", () => {
  it("reads the rise, the money put in and the growth from the first and last points", () => {
    const points = [
      { date: "2023-12-31", assets: 10_00_000, invested: 8_00_000 },
      { date: "2024-12-31", assets: 14_00_000, invested: 10_00_000 },
      { date: "2025-06-30", assets: 15_00_000, invested: 11_00_000 },
    ];
    expect(wealthSummary(points, "2025-06-30")).toEqual({ from: "2023-12-31", rise: 5_00_000, putIn: 3_00_000, growth: 4_00_000 });
    expect(wealthSummary([], "2025-06-30")).toEqual({ from: "2025-06-30", rise: 0, putIn: 0, growth: 0 });
  });

  it.each([
    ["all years", undefined, "2020-02-10"],
    ["the last year of five", 1, "2024-06-30"],
    ["more years than there is history", 10, "2020-02-10"],
  ])("starts at %s", (_, years, start) => {
    const tracks = [{ money: [{ date: "2021-01-01", amount: 1 }] }, { money: [{ date: "2020-02-10", amount: 1 }] }] as Array<Pick<Track, "money">>;
    expect(rangeStart(tracks, "2025-06-30", years)).toBe(start);
  });
});
