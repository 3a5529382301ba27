import { addDays } from "./dates";
import { periodReturn, xirr, type CashFlow, type ReturnTrack } from "./xirr";

const flows = (...pairs: Array<[string, number]>): CashFlow[] => pairs.map(([date, amount]) => ({ date, amount }));

describe("xirr", () => {
  test("1000 in and 1100 back a year later is 10 %", () => {
    expect(xirr(flows(["2025-01-01", -1000], ["2026-01-01", 1100]))).toBeCloseTo(0.1, 9);
  });

  test("a monthly investment plan converges to the rate that discounts it to zero", () => {
    const f: CashFlow[] = [];
    for (let m = 0; m < 12; m++) f.push({ date: `2024-${String(m + 1).padStart(2, "0")}-05`, amount: -5000 });
    f.push({ date: "2025-01-05", amount: 65_000 });
    const r = xirr(f)!;
    const t0 = new Date(2024, 0, 5).getTime();
    const npv = f.reduce((s, x) => {
      const [y, mo, d] = x.date.split("-").map(Number);
      const t = (new Date(y, mo - 1, d).getTime() - t0) / 86_400_000 / 365;
      return s + x.amount / (1 + r) ** t;
    }, 0);
    expect(r).toBeGreaterThan(0.15);
    expect(Math.abs(npv)).toBeLessThan(1e-4);
  });

  test.each<[string, CashFlow[]]>([
    ["every flow on one day", flows(["2025-01-01", -1000], ["2025-01-01", 1100])],
    ["only purchases", flows(["2025-01-01", -1000], ["2025-06-01", -1000])],
    ["only receipts", flows(["2025-01-01", 1000], ["2025-06-01", 1000])],
    ["a single flow", flows(["2025-01-01", -1000])],
    ["nothing", []],
  ])("%s gives null", (_, f) => {
    expect(xirr(f)).toBeNull();
  });

  test("zero and non-numeric amounts are not flows", () => {
    const f = [
      ...flows(["2025-01-01", -1000], ["2025-03-01", 0], ["2026-01-01", 1100]),
      { date: "2025-05-01", amount: Number.NaN },
      { date: "2025-06-01", amount: "12" as unknown as number },
    ];
    expect(xirr(f)).toBeCloseTo(0.1, 9);
    expect(xirr(flows(["2025-01-01", -1000], ["2026-01-01", 0]))).toBeNull();
  });

  test("takes a ledger of more flows than a call takes arguments", () => {
    // 2,00,000 payments of 1 over a year and 2,10,000 back at its end.
    const f: CashFlow[] = Array.from({ length: 200_000 }, (_, i) => ({ date: addDays("2024-01-01", i % 365), amount: -1 }));
    f.push({ date: "2025-01-01", amount: 210_000 });
    const r = xirr(f);
    expect(r).not.toBeNull();
    expect(r!).toBeGreaterThan(0.05);
  });

  test("a near-total loss falls back to bisection", () => {
    expect(xirr(flows(["2025-01-01", -1000], ["2026-01-01", 0.5]))).toBeCloseTo(-0.9995, 4);
  });

  test("a loss beyond the bracket reports the floor", () => {
    expect(xirr(flows(["2025-01-01", -1000], ["2026-01-01", 0.01]))).toBe(-0.9999);
  });

  test("Newton is not capped above", () => {
    expect(xirr(flows(["2025-01-01", -1000], ["2026-01-01", 200_000]))).toBeCloseTo(199, 6);
  });

  test("a rate beyond the bracket that Newton misses gives null", () => {
    // A thousandfold gain in four days: NPV stays positive on [−0.9999, 100].
    expect(xirr(flows(["2025-01-01", -1000], ["2025-01-05", 1_000_000], ["2026-01-01", -10]))).toBeNull();
  });
});

describe("periodReturn", () => {
  // A track whose value is a step function of the date.
  const track = (values: Record<string, number>, money: Array<[string, number]>): ReturnTrack => ({
    value: (d) => values[d] ?? 0,
    money: money.map(([date, amount]) => ({ date, amount })),
  });

  test("no money moved is plain growth over the start", () => {
    const r = periodReturn([track({ "2024-04-01": 1000, "2025-03-31": 1100 }, [])], "2024-04-01", "2025-03-31");
    expect(r).toMatchObject({ start: 1000, end: 1100, added: 0, withdrawn: 0, netIn: 0, growth: 100 });
    expect(r.ret).toBeCloseTo(0.1, 12);
  });

  test("money is weighted by the part of the period it was present", () => {
    const a = "2025-01-01";
    const b = addDays(a, 100);
    const mid = addDays(a, 50);
    const r = periodReturn([track({ [a]: 1000, [b]: 1600 }, [[mid, 500], [addDays(a, 75), -100]])], a, b);
    expect(r.added).toBe(500);
    expect(r.withdrawn).toBe(100);
    expect(r.netIn).toBe(400);
    expect(r.growth).toBe(200);
    expect(r.ret).toBeCloseTo(200 / (1000 + 250 - 25), 12);
  });

  test("money on the start date is outside; on the end date it counts with no weight", () => {
    const r = periodReturn([track({ a: 0 }, [["2025-01-01", 999], ["2025-12-31", 300]])], "2025-01-01", "2025-12-31");
    expect(r.added).toBe(300);
    expect(r.ret).toBeNull();
  });

  test("tracks add up", () => {
    const r = periodReturn(
      [track({ "2025-01-01": 100, "2025-02-01": 150 }, []), track({ "2025-01-01": 900, "2025-02-01": 950 }, [])],
      "2025-01-01",
      "2025-02-01",
    );
    expect(r.start).toBe(1000);
    expect(r.end).toBe(1100);
    expect(r.ret).toBeCloseTo(0.1, 12);
  });

  test.each<[string, Array<[string, number]>]>([
    ["in date order", [["2024-12-31", 7], ["2025-01-01", 100], ["2025-01-31", -40], ["2025-02-01", 60], ["2025-02-01", 5], ["2025-03-15", 9]]],
    ["out of date order", [["2025-02-01", 60], ["2025-01-31", -40], ["2025-03-15", 9], ["2024-12-31", 7], ["2025-02-01", 5], ["2025-01-01", 100]]],
  ])("money listed %s counts in the period it falls in, period after period", (_, pairs) => {
    const t = track({}, pairs);
    const months: Array<[string, string, number, number]> = [
      // (a, b], added, withdrawn
      ["2024-11-30", "2024-12-31", 7, 0],
      ["2024-12-31", "2025-01-31", 100, 40],
      ["2025-01-31", "2025-02-28", 65, 0],
      ["2025-02-28", "2025-03-31", 9, 0],
      ["2025-03-31", "2025-04-30", 0, 0],
    ];
    for (const [a, b, added, withdrawn] of months) expect(periodReturn([t], a, b)).toMatchObject({ added, withdrawn });
  });

  test("money sorted again in place after a period was read counts anew", () => {
    const t = track({}, [["2025-03-01", 10], ["2025-01-10", 20]]);
    expect(periodReturn([t], "2025-01-01", "2025-01-31").added).toBe(20);
    (t.money as CashFlow[]).sort((x, y) => (x.date < y.date ? -1 : 1));
    expect(periodReturn([t], "2025-01-01", "2025-01-31").added).toBe(20);
    expect(periodReturn([t], "2025-02-28", "2025-03-31").added).toBe(10);
  });
});
