import {
  actualPath,
  BENCHMARKS,
  fundChoiceLabel,
  gridFor,
  growthPoints,
  liquidChoice,
  moneyFrom,
  monthEndGrid,
  pathLabel,
  pressBenchmark,
  simulatePath,
  typedRate,
  weeklyGrid,
  type ChosenPath,
  type PathSource,
} from "./whatIf";

const lakh = [{ date: "2025-01-01", amount: 100_000 }];

describe("grids", () => {
  test.each([
    ["2025-01-15", "2025-04-10", ["2025-01-31", "2025-02-28", "2025-03-31", "2025-04-10"]],
    ["2024-01-31", "2024-03-31", ["2024-01-31", "2024-02-29", "2024-03-31"]],
    ["2025-06-30", "2025-06-30", ["2025-06-30"]],
    ["2025-06-10", "2025-06-20", ["2025-06-20"]],
  ])("month-ends from %s to %s", (first, asOf, grid) => {
    expect(monthEndGrid(first, asOf)).toEqual(grid);
  });

  test.each([
    ["2025-01-01", "2025-01-20", ["2025-01-01", "2025-01-08", "2025-01-15", "2025-01-20"]],
    ["2025-01-01", "2025-01-15", ["2025-01-01", "2025-01-08", "2025-01-15"]],
    ["2025-01-01", "2025-01-01", ["2025-01-01"]],
  ])("weeks from %s to %s", (first, asOf, grid) => {
    expect(weeklyGrid(first, asOf)).toEqual(grid);
  });

  test("long spans stop at 600 months and 2,000 weeks, then the as-of date", () => {
    const months = monthEndGrid("1950-01-01", "2025-06-30");
    expect(months).toHaveLength(601);
    expect(months[599]).toBe("1999-12-31");
    expect(months[600]).toBe("2025-06-30");
    expect(weeklyGrid("1950-01-01", "2025-06-30")).toHaveLength(2001);
  });

  test("weekly samples up to 15 years back, month-ends beyond", () => {
    expect(gridFor("2010-07-05", "2025-06-30").weekly).toBe(true);
    expect(gridFor("2010-06-30", "2025-06-30").weekly).toBe(false);
  });
});

describe("simulatePath", () => {
  const rate = (r: number, compounding: string): PathSource => ({ rate: r, compounding });

  test.each([
    ["7% quarterly", rate(0.07, "quarterly"), 107_185.9, 0.0718590],
    ["PPF 7.1% yearly", rate(0.071, "yearly"), 107_100, 0.071],
    ["6% monthly", rate(0.06, "monthly"), 106_167.78, 0.0616778],
    ["unknown compounding counts once a year", rate(0.06, "daily"), 106_000, 0.06],
  ])("1,00,000 for a year at %s", (_, source, value, x) => {
    const r = simulatePath(lakh, source, "2026-01-01");
    expect(r.value).toBeCloseTo(value, 2);
    expect(r.xirr).toBeCloseTo(x, 6);
    expect(r).toMatchObject({ invested: 100_000, withdrawn: 0, shortfall: 0, lateStart: null });
    expect(r.gain).toBeCloseTo(value - 100_000, 2);
    expect(r.points.at(-1)).toEqual({ date: "2026-01-01", value: r.value });
  });

  test("a withdrawal larger than the path's value takes what is there and records the rest", () => {
    const money = [...lakh, { date: "2026-01-01", amount: -150_000 }];
    const r = simulatePath(money, rate(0.071, "yearly"), "2026-06-30");
    expect(r.withdrawn).toBeCloseTo(107_100, 6);
    expect(r.shortfall).toBeCloseTo(42_900, 6);
    expect(r.value).toBeCloseTo(0, 6);
    expect(r.gain).toBeCloseTo(7_100, 6);
  });

  test("a market path buys and sells units at each date's price", () => {
    const series = [
      { date: "2025-01-01", value: 100 },
      { date: "2025-06-30", value: 200 },
      { date: "2025-12-31", value: 250 },
    ];
    // 1,000 units bought; 50,000 out at 200 sells 250; 750 left at 250.
    const r = simulatePath([...lakh, { date: "2025-07-15", amount: -50_000 }], { series }, "2026-01-01");
    expect(r).toMatchObject({ invested: 100_000, withdrawn: 50_000, shortfall: 0, value: 187_500, gain: 137_500, lateStart: null });
    expect(r.points.map((p) => p.value)).toEqual([100_000, 100_000, 100_000, 100_000, 100_000, 200_000, 150_000, 150_000, 150_000, 150_000, 150_000, 187_500, 187_500]);
  });

  test("money before the series begins buys at its first value and marks the late start", () => {
    const series = [{ date: "2025-03-01", value: 50 }, { date: "2025-12-31", value: 60 }];
    const r = simulatePath(lakh, { series }, "2026-01-01");
    expect(r.lateStart).toBe("2025-03-01");
    expect(r.value).toBe(120_000);
  });

  test("a path with no series is worth nothing; without money there is nothing to replay", () => {
    expect(simulatePath(lakh, { series: [] }, "2026-01-01")).toMatchObject({ value: 0, invested: 100_000, gain: -100_000, xirr: null });
    expect(simulatePath([], rate(0.07, "yearly"), "2026-01-01")).toMatchObject({ value: 0, invested: 0, points: [{ date: "2026-01-01", value: 0 }] });
  });

  test("money after the as-of date is left out", () => {
    const r = simulatePath([...lakh, { date: "2026-02-01", amount: 5_000 }], rate(0.071, "yearly"), "2026-01-01");
    expect(r.invested).toBe(100_000);
  });
});

describe("actualPath and moneyFrom", () => {
  test("what really happened: money in and out with the holding's own value", () => {
    const money = [...lakh, { date: "2025-07-01", amount: -20_000 }];
    const r = actualPath(money, (d) => (d >= "2025-07-01" ? 95_000 : 100_000), "2026-01-01");
    expect(r).toMatchObject({ invested: 100_000, withdrawn: 20_000, value: 95_000, gain: 15_000, shortfall: 0 });
    expect(r.points[0]).toEqual({ date: "2025-01-31", value: 100_000 });
    expect(r.xirr).toBeGreaterThan(0.14);
  });

  test("comparing from a maturity starts with the deposit's value on that date", () => {
    const track = { value: (d: string) => (d >= "2024-01-01" ? 110_000 : 100_000), money: [{ date: "2023-01-01", amount: 100_000 }, { date: "2025-01-01", amount: -5_000 }] };
    expect(moneyFrom(track, "2024-01-01")).toEqual([{ date: "2024-01-01", amount: 110_000 }, { date: "2025-01-01", amount: -5_000 }]);
    expect(moneyFrom({ value: () => 0, money: [] }, "2024-01-01")).toEqual([]);
  });
});

describe("benchmarks", () => {
  test("the built-in list, its fixed rate from the caller and the liquid fund's fallback", () => {
    expect(BENCHMARKS.map((b) => b.button)).toEqual(["Nifty 50 index", "Gold", "Liquid fund", "Fixed rate", "PPF 7.1%", "Inflation 6%"]);
    const fd = BENCHMARKS.find((b) => b.key === "fd")!;
    expect(fd.choice(0.0725)).toMatchObject({ rate: 0.0725, compounding: "quarterly", label: "Fixed deposit", editable: true });
    expect(fd.choice(0)).toMatchObject({ rate: 0.07 });
    const liquid = BENCHMARKS.find((b) => b.key === "liquid")!;
    expect(liquid.choice(0.07, null)).toEqual({ kind: "rate", label: "Liquid fund (6.5%)", rate: 0.065, compounding: "yearly" });
  });

  test.each([
    ["ICICI Prudential Liquid Fund - Direct Plan - Growth", "ICICI Prudential Liquid Fund (Direct)"],
    ["ICICI Prudential Liquid Fund - DIRECT PLAN - Growth Option", "ICICI Prudential Liquid Fund (Direct)"],
  ])("liquid scheme %s", (name, label) => {
    expect(liquidChoice({ code: 120197, name })).toEqual({ kind: "mf", code: "120197", label });
  });

  test.each([
    ["UTI Nifty 50 Index Fund - Direct Plan - Growth Option", "UTI Nifty 50 Index Fund (Direct)"],
    ["UTI Nifty 50 Index Fund - Regular Plan - Growth Option", "UTI Nifty 50 Index Fund - Regular Plan"],
    ["Axis Bluechip Fund - growth", "Axis Bluechip Fund"],
    ["Parag Parikh Flexi Cap Fund", "Parag Parikh Flexi Cap Fund"],
  ])("searched fund %s", (name, label) => {
    expect(fundChoiceLabel(name)).toBe(label);
  });

  test("labels: a rate shows its rate; no choice gives the fallback", () => {
    expect(pathLabel({ kind: "rate", label: "PPF", rate: 0.071, compounding: "yearly" }, "Path B")).toBe("PPF 7.10%");
    expect(pathLabel({ kind: "symbol", label: "Nifty 50 index", symbol: "^NSEI" }, "Path B")).toBe("Nifty 50 index");
    expect(pathLabel(null, "Path C")).toBe("Path C");
  });

  test.each([
    ["6.75", 6.75, 0.0675],
    ["-49.9", -49.9, -0.499],
    ["55", 55, null],
    ["50", 50, null],
    ["-50", -50, null],
    ["nothing", null, null],
  ])("a typed rate of %s", (_, typed, rate) => {
    expect(typedRate(typed)).toBe(rate);
  });

  test("a third choice replaces path C; pressing a chosen one again removes it", () => {
    const pick = (key: string): ChosenPath => ({ key, choice: { kind: "rate", label: key, rate: 0.07, compounding: "yearly" } });
    let slots: Array<ChosenPath | null> = [null, null];
    slots = pressBenchmark(slots, pick("nifty"));
    slots = pressBenchmark(slots, pick("gold"));
    slots = pressBenchmark(slots, pick("ppf"));
    expect(slots.map((s) => s?.key)).toEqual(["nifty", "ppf"]);
    slots = pressBenchmark(slots, pick("ppf"));
    expect(slots.map((s) => s?.key ?? null)).toEqual(["nifty", null]);
    slots = pressBenchmark(slots, pick("nifty"));
    slots = pressBenchmark(slots, pick("gold"));
    expect(slots.map((s) => s?.key ?? null)).toEqual(["gold", null]);
  });
});

describe("growthPoints", () => {
  const actual = actualPath(lakh, () => 100_000, "2025-04-10");
  const path = simulatePath(lakh, { rate: 0.07, compounding: "yearly" }, "2025-04-10");

  test("money put in, trade marks between points and the paths at the same index", () => {
    const points = growthPoints(
      actual,
      [{ date: "2025-01-01", amount: 100_000 }, { date: "2025-03-10", amount: -30_000 }],
      [{ date: "2025-01-01", units: 10 }, { date: "2025-03-05", units: 2 }, { date: "2025-03-10", units: -3 }],
      [null, path],
      "All",
      "2025-04-10",
    );
    expect(points.map((p) => [p.date, p.invested, p.trade ?? ""])).toEqual([
      ["2025-01-31", 100_000, "in"],
      ["2025-02-28", 100_000, ""],
      ["2025-03-31", 70_000, "both"],
      ["2025-04-10", 70_000, ""],
    ]);
    expect(points.every((p) => p.p1 === undefined)).toBe(true);
    expect(points.map((p) => p.p2)).toEqual(path.points.map((p) => p.value));
  });

  test("a range keeps the points from twelve months a year back", () => {
    const long = actualPath([{ date: "2020-01-15", amount: 1 }], () => 1, "2025-04-10");
    const points = growthPoints(long, [], [], [], "1Y", "2025-04-10");
    expect(points[0].date).toBe("2024-04-30");
    expect(growthPoints(long, [], [], [], "All", "2025-04-10")).toHaveLength(long.points.length);
  });
});
