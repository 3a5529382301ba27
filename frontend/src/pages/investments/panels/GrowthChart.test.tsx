import { render } from "@testing-library/react";
import type { GrowthPoint } from "@/engines/whatIf";
import { GrowthChart } from "./GrowthChart";

const drawn: unknown[] = [];
vi.mock("@/ui/charts", async (original) => ({
  ...(await original<typeof import("@/ui/charts")>()),
  HoldingChart: ({ points }: { points: unknown }) => {
    drawn.push(points);
    return null;
  },
}));

const POINTS: GrowthPoint[] = [
  { date: "2025-01-31", value: 100, invested: 100, trade: "in" },
  { date: "2025-02-28", value: 104, invested: 100, trade: "both" },
  { date: "2025-03-31", value: 103.5, invested: 150, p1: 151 },
];

test("the chart keeps its points while the figures read again come out the same, and takes new ones when they change", () => {
  drawn.length = 0;
  const at = (points: GrowthPoint[]) => <GrowthChart points={points} labels={["Fund", "Path B", ""]} slotsChosen={[true, false]} />;
  const { rerender } = render(at(POINTS));
  rerender(at(structuredClone(POINTS)));
  const moved = structuredClone(POINTS);
  moved[2].value = 103.6;
  rerender(at(moved));
  expect(drawn).toHaveLength(3);
  expect(drawn[1]).toBe(drawn[0]);
  expect(drawn[2]).not.toBe(drawn[0]);
  expect(drawn[0]).toEqual(POINTS.map((p) => ({ ...p, trade: p.trade === "both" ? "in" : p.trade })));
  expect(drawn[2]).toEqual(expect.arrayContaining([expect.objectContaining({ date: "2025-03-31", value: 103.6 })]));
});
