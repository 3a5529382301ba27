import { mergeNpsStatement, npsAllocation, npsFyContributions, npsTrack, type NpsStatement } from "./nps";

const line = (date: string, employee: number, employer: number, ref: string) => ({ date, particulars: "By Contribution", employee, employer, total: employee + employer, ref });

const thisYear: NpsStatement = {
  pran: "110000000001",
  tier: "I",
  period: { from: "2025-04-01", to: "2026-03-31" },
  value: 520_000,
  totalContribution: 400_000,
  totalWithdrawal: 0,
  charges: 120,
  xirr: null,
  schemeChoice: "Active",
  navDate: "2026-03-31",
  schemes: [
    { assetClass: "E", pfm: "SBI", units: 1000, nav: 50, value: 390_000 },
    { assetClass: "G", pfm: "SBI", units: 500, nav: 40, value: 130_000 },
  ],
  contributions: [line("2025-05-05", 5000, 5000, "a"), line("2025-06-05", 5000, 5000, "b")],
};
const lastYear: NpsStatement = {
  ...thisYear,
  period: { from: "2024-04-01", to: "2025-03-31" },
  value: 400_000,
  totalContribution: 380_000,
  xirr: 0.11,
  schemes: [],
  contributions: [line("2024-05-05", 5000, 5000, "x")],
};

describe("merging statements", () => {
  test("the same statement twice adds nothing", () => {
    const once = mergeNpsStatement({}, thisYear);
    const twice = mergeNpsStatement(once.data, thisYear);
    expect(once.added).toBe(2);
    expect(twice.added).toBe(0);
    expect(twice.data.points).toHaveLength(1);
    expect(twice.data.periods).toHaveLength(1);
  });

  test("an older statement adds its lines and point but not its headline figures", () => {
    const now = mergeNpsStatement({ statement_xirr: 0.2 }, thisYear).data;
    expect(now).not.toHaveProperty("statement_xirr"); // the newer one printed none
    const both = mergeNpsStatement(now, lastYear);
    expect(both.newer).toBe(false);
    expect(both.data).toMatchObject({ balance: 520_000, as_of: "2026-03-31" });
    expect((both.data.contributions as { ref: string }[]).map((c) => c.ref)).toEqual(["x", "a", "b"]);
    expect(npsAllocation(both.data)).toEqual({ E: 0.75, C: 0, G: 0.25, A: 0 });
  });
});

describe("value path", () => {
  const base = () => ({ value: () => 1, money: [{ date: "2024-01-01", amount: 370_000 }] });

  test("between statements the gain is a straight line; after the last it grows at the rate", () => {
    const data = mergeNpsStatement(mergeNpsStatement({}, lastYear).data, thisYear).data;
    const track = npsTrack(data, 0.1, "2026-12-16", base)!;
    // Half-way through: contributions so far plus half the change in gain (20,000 → 1,20,000).
    const mid = track.value("2025-09-30");
    expect(mid).toBeCloseTo(380_000 + 20_000 + 20_000 + (183 / 365) * 100_000, 6);
    expect(track.value("2027-03-31")).toBeCloseTo(520_000 * 1.1, 6);
    expect(track.value("2020-01-01")).toBe(1);
    // The statement says 20,000 went in; the lines show 20,000: no extra flow.
    expect(track.money.map((f) => f.amount)).toEqual([370_000, 10_000, 10_000]);
  });

  test("one point only grows from it and uses the base before it", () => {
    const track = npsTrack(mergeNpsStatement({}, thisYear).data, 0.08, "2027-01-01", base)!;
    expect(track.value("2027-03-31")).toBeCloseTo(520_000 * 1.08, 6);
    expect(track.value("2025-01-01")).toBe(1);
  });
});

test("a year covered only to September is not covered after it", () => {
  const data = { periods: [{ from: "2025-04-01", to: "2025-09-30" }], contributions: [line("2025-05-05", 5000, 2000, "a")] };
  expect(npsFyContributions(data, 2025, "2025-09-01")).toEqual({ own: 5000, employer: 2000, covered: true, any: true });
  expect(npsFyContributions(data, 2025, "2025-12-01").covered).toBe(false);
});
