import { sharedWith } from "./modelFigures";

describe("sharedWith", () => {
  const shown = { a: { n: 1 }, b: [1, 2], c: "x" };

  it.each<[string, typeof shown, (out: typeof shown) => void]>([
    ["the same figures: what is shown", { a: { n: 1 }, b: [1, 2], c: "x" }, (out) => expect(out).toBe(shown)],
    [
      "one part changed: only it is new",
      { a: { n: 1 }, b: [1, 3], c: "x" },
      (out) => {
        expect(out).not.toBe(shown);
        expect(out.a).toBe(shown.a);
        expect(out.b).toEqual([1, 3]);
      },
    ],
  ])("%s", (_what, next, check) => check(sharedWith(shown, next)));

  it("takes the new figures when nothing is shown, or a part is gone", () => {
    const next = { a: { n: 1 } };
    expect(sharedWith(undefined, next)).toBe(next);
    const fewer = sharedWith<Record<string, unknown>>(shown, next);
    expect(fewer).not.toBe(shown);
    expect(fewer).toEqual({ a: { n: 1 } });
    expect(fewer.a).toBe(shown.a);
  });
});
