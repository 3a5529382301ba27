import { describe, expect, it } from "vitest";
import { geometry, linePath, shownLabels, stackBySign } from "./marks";

// A 466 px wide box: the plot runs from 66 to 466, 400 px.
const points = (count: number) => geometry(466, 200, { top: 0, right: 0 }, count, [0, 100], false);
const bands = (count: number) => geometry(466, 200, { top: 0, right: 0 }, count, [0, 100], true);

describe("geometry", () => {
  it.each([
    ["points: the first at the plot's left edge", points(5), 66, 0],
    ["points: the last at its right edge", points(5), 466, 4],
    ["points: the nearest one", points(5), 66 + 140, 1],
    ["bands: anywhere in the first band", bands(4), 66 + 99, 0],
    ["bands: the last band", bands(4), 465, 3],
    ["left of the plot", points(5), 0, null],
    ["right of the plot", bands(4), 700, null],
  ])("%s", (_, g, px, index) => {
    expect(g.indexAt(px)).toBe(index);
  });

  it("puts values on the axis from its low end at the bottom to its high end at the top", () => {
    const g = points(2);
    expect([g.y(0), g.y(50), g.y(100)]).toEqual([170, 85, 0]);
    expect(geometry(466, 200, { top: 0, right: 0 }, 2, [-50, 50], false).floor).toBe(0);
    expect(geometry(466, 200, { top: 0, right: 0 }, 2, [20, 80], false).floor).toBe(20);
  });
});

describe("shownLabels", () => {
  const labels = (n: number) => Array.from({ length: n }, (_, i) => `Mar '${String(i).padStart(2, "0")}`);
  it.each([
    ["every label when there is room", 5, 5, [0, 1, 2, 3, 4]],
    ["from the last one back when crowded", 240, 36, null],
  ])("%s", (_, n, gap, expected) => {
    const g = points(n);
    const shown = shownLabels(g, labels(n), gap);
    if (expected) expect(shown).toEqual(expected);
    expect(shown[shown.length - 1]).toBe(n - 1);
    const width = 7 * 6.4;
    for (let k = 1; k < shown.length; k++) expect(g.x(shown[k]) - g.x(shown[k - 1])).toBeGreaterThanOrEqual(width + gap);
  });
});

describe("shownLabels with blanks", () => {
  // Monthly points over 20 years, a label only at each January: the years shown are evenly spaced.
  const dates = Array.from({ length: 240 }, (_, i) => `${2020 + Math.floor((i + 5) / 12)}-${String(((i + 5) % 12) + 1).padStart(2, "0")}-05`);
  const labels = dates.map((d) => (d.slice(5, 7) === "01" ? d.slice(0, 4) : ""));
  it.each([[8], [40], [120]])("with a gap of %i px, only Januaries at one even step", (gap) => {
    const shown = shownLabels(points(240), labels, gap);
    expect(shown.length).toBeGreaterThan(1);
    expect(shown.every((i) => labels[i] !== "")).toBe(true);
    const steps = new Set(shown.slice(1).map((i, k) => i - shown[k]));
    expect(steps.size).toBe(1);
    expect([...steps][0] % 12).toBe(0);
  });
});

describe("stackBySign", () => {
  it.each([
    ["money in above the line, out below", [100, 50, -30, -20], [[0, 0, 100], [1, 100, 150], [2, 0, -30], [3, -30, -50]]],
    ["a loss under a saving", [80, -10], [[0, 0, 80], [1, 0, -10]]],
    ["nothing for zeros", [0, 40, 0], [[1, 0, 40]]],
  ])("%s", (_, values, segments) => {
    expect(stackBySign([values])[0].map((s) => [s.series, s.from, s.to])).toEqual(segments);
  });
});

describe("linePath", () => {
  it("breaks at a missing value unless asked to join across it", () => {
    const g = points(4);
    const moves = (d: string) => d.split("M").length - 1;
    expect(moves(linePath(g, [1, 2, null, 4]))).toBe(2);
    expect(moves(linePath(g, [1, 2, null, 4], "monotone", true))).toBe(1);
  });
});
