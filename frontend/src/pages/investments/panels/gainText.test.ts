import { rateText, termsSummary } from "./gainText";

test.each([
  [0.125, 0.3, "12.5%"],
  [0.2, 0.3, "20%"],
  [0.1, 0.3, "10%"],
  [0.3, 0.3, "30%"],
  ["slab" as const, 0.2, "slab 20%"],
])("rate %s reads %s", (rate, slab, text) => {
  expect(rateText({ rate }, slab)).toBe(text);
});

test.each([
  [[{ head: "slab", term: "short" }, { head: "slab", term: "short" }], "Slab rate"],
  [[{ head: "ltcg_equity", term: "long" }], "All long"],
  [[{ head: "stcg_equity", term: "short" }, { head: "slab", term: "short" }], "All short"],
  [[{ head: "ltcg_equity", term: "long" }, { head: "stcg_equity", term: "short" }, { head: "stcg_equity", term: "short" }], "1 long · 2 short"],
] as const)("a year's terms %#", (rows, text) => {
  expect(termsSummary(rows)).toBe(text);
});
