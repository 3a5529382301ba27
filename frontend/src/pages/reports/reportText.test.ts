import { describe, expect, it } from "vitest";
import { annualise, savedNote } from "./reportText";

const row = (o: Partial<{ added: number; withdrawn: number; netIn: number; borrowed: number; repaid: number; saved: number }>) => ({
  added: 0,
  withdrawn: 0,
  netIn: 0,
  borrowed: 0,
  repaid: 0,
  saved: 0,
  ...o,
});

describe("savedNote", () => {
  it.each([
    ["nothing taken out, no loans", row({ added: 500000, netIn: 500000, saved: 500000 }), false, null],
    ["money in and out", row({ added: 500000, withdrawn: 100000, netIn: 400000, saved: 400000 }), false, "₹5.00 L in · ₹1.00 L out"],
    ["loans but none this year", row({ added: 500000, withdrawn: 20000, netIn: 480000, saved: 480000 }), true, "₹5.00 L in · ₹20,000 out"],
    ["borrowed more than saved", row({ netIn: 800000, borrowed: 1000000, saved: -200000 }), true, "borrowed ₹10.0 L, put ₹8.00 L into assets"],
    ["borrowed it all into an FD", row({ netIn: 1000000, borrowed: 1000000, repaid: 0, saved: 0 }), true, "₹10.0 L put in · ₹10.0 L borrowed"],
    ["repaid only", row({ netIn: 300000, repaid: 120000, saved: 420000 }), true, "₹3.00 L put in · ₹1.20 L repaid"],
  ])("%s", (_name, r, hasLoans, text) => {
    expect(savedNote(r, hasLoans)).toBe(text);
  });
});

describe("annualise", () => {
  it.each([
    ["a full year stays", 0.1, "2025-03-31", "2026-03-31", 0.1],
    ["half a year compounds", 0.05, "2026-03-31", "2026-09-30", Math.pow(1.05, 365 / 183) - 1],
    ["a loss compounds too", -0.1, "2026-03-31", "2026-09-30", Math.pow(0.9, 365 / 183) - 1],
    ["same day counts as one day", 0.001, "2026-03-31", "2026-03-31", Math.pow(1.001, 365) - 1],
    ["lost everything: none", -1, "2026-03-31", "2026-09-30", null],
    ["worse than everything: none", -1.5, "2026-03-31", "2026-09-30", null],
    ["no return: none", null, "2026-03-31", "2026-09-30", null],
    ["not a number: none", Number.NaN, "2026-03-31", "2026-09-30", null],
    ["overflow: none", 50, "2026-03-31", "2026-04-01", null],
  ])("%s", (_name, ret, a, b, want) => {
    const got = annualise(ret, a, b);
    if (want === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(want, 10);
  });
});
