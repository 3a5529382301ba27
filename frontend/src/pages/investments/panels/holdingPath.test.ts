import type { Track } from "@/engines/growth";
import { holdingCapital, holdingMoney, holdingValueAt } from "./holdingPath";

const txns = [
  { id: 1, date: "2025-01-10", units: 10, amount_minor: 100_000 },
  { id: 2, date: "2025-03-05", units: -4, amount_minor: -60_000 },
  { id: 3, date: "2025-04-01", units: 0, amount_minor: -5_000 },
  { id: 4, date: "2025-05-01", units: 2, amount_minor: 0 },
] as never[];
const series = [
  { date: "2025-01-06", value: 100 },
  { date: "2025-02-03", value: 120 },
  { date: "2025-03-03", value: 150 },
];

describe("what really happened to a holding", () => {
  // A foreign share: 8 units at 160 in its currency, worth 1,28,000 rupees today (80 a unit of currency).
  const position = { units: 8, price: 160, value: 102_400 };

  test.each([
    ["2025-01-01", 0], // nothing held yet
    ["2025-01-05", 0],
    ["2025-01-10", 10 * 100 * 80],
    ["2025-02-10", 10 * 120 * 80],
    ["2025-03-05", 6 * 150 * 80],
    ["2025-05-02", 8 * 150 * 80],
    ["2025-06-30", 102_400], // today: the position's own value
  ])("on %s", (date, value) => {
    expect(holdingValueAt(position, txns, series, undefined, "2025-06-30")(date)).toBeCloseTo(value, 6);
  });

  test("before the series begins its first price stands in; without a series the track answers", () => {
    const early = [{ id: 9, date: "2024-12-01", units: 1, amount_minor: 1 }] as never[];
    expect(holdingValueAt({ units: 1, price: 100, value: 100 }, early, series, undefined, "2025-06-30")("2024-12-15")).toBe(100);
    const track = { value: (d: string) => (d < "2025-03-01" ? 5 : 7) } as unknown as Track;
    const at = holdingValueAt(position, txns, null, track, "2025-06-30");
    expect([at("2025-02-01"), at("2025-04-01"), at("2025-07-01")]).toEqual([5, 7, 102_400]);
    expect(holdingValueAt(position, txns, [], undefined, "2025-06-30")("2025-02-01")).toBe(0);
  });

  test("money and capital come from the track, else from the rows", () => {
    expect(holdingMoney(undefined, txns)).toEqual([
      { date: "2025-01-10", amount: 1000 },
      { date: "2025-03-05", amount: -600 },
      { date: "2025-04-01", amount: -50 },
    ]);
    expect(holdingCapital(undefined, txns)).toEqual([
      { date: "2025-01-10", amount: 1000 },
      { date: "2025-03-05", amount: -600 },
    ]);
    const track = { money: [{ date: "2025-01-10", amount: 80_000 }], capital: [] } as unknown as Track;
    expect(holdingMoney(track, txns)).toEqual([{ date: "2025-01-10", amount: 80_000 }]);
    expect(holdingCapital(track, txns)).toEqual([]);
  });
});
