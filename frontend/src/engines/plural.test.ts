import { describe, expect, it } from "vitest";
import { count, noun } from "./plural";

describe("count", () => {
  it.each([
    [0, "holding", undefined, "0 holdings"],
    [1, "holding", undefined, "1 holding"],
    [2, "holding", undefined, "2 holdings"],
    [1, "policy", "policies", "1 policy"],
    [3, "policy", "policies", "3 policies"],
    [0, "policy", "policies", "0 policies"],
    [1, "day", undefined, "1 day"],
    [-1, "day", undefined, "-1 day"],
    [1.5, "year", undefined, "1.5 years"],
    [1200, "transaction", undefined, "1,200 transactions"],
    [150000, "row", undefined, "1,50,000 rows"],
  ])("%s %s", (n, one, many, text) => {
    expect(count(n, one, many)).toBe(text);
  });
});

describe("noun", () => {
  it.each([
    [1, "member", "members", "member"],
    [0, "member", "members", "members"],
    [11, "member", "members", "members"],
    [1, "holding has", "holdings have", "holding has"],
    [2, "holding has", "holdings have", "holdings have"],
  ])("%s → %s", (n, one, many, text) => {
    expect(noun(n, one, many)).toBe(text);
  });
});
