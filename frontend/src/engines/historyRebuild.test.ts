import { fxAt, historyGapNames, historyRate, historyRebuildDue, incompleteNames, monthEndSeries } from "./historyRebuild";

test("weekly closes thin to month ends; the running month keeps its latest date", () => {
  const points = [
    { date: "2025-03-07", nav: 10 },
    { date: "2025-03-28", nav: 11 },
    { date: "2025-04-04", nav: 12 },
  ];
  expect(monthEndSeries(points, "2025-04-10")).toEqual([
    { date: "2025-03-31", nav: 11 },
    { date: "2025-04-04", nav: 12 },
  ]);
  expect(monthEndSeries([{ date: "2024-02-10", nav: 1 }], "2025-01-01")).toEqual([{ date: "2024-02-29", nav: 1 }]);
});

test.each<[string | null, string[]]>([
  ['{"month":"2025-05","names":["Gold: down"]}', ["Gold: down"]],
  ['{"month":"2025-04","names":["Gold: down"]}', []],
  ["", []],
  ["{broken", []],
  [null, []],
])("incomplete names of %j", (text, names) => {
  expect(incompleteNames(text, "2025-05-20")).toEqual(names);
});

describe("the holdings a rebuild left a gap in", () => {
  const OFFLINE = "error sending request for url (http://127.0.0.1:9/x)";
  const failures = [`Alpha Fund: ${OFFLINE}`, `Infosys Ltd: ${OFFLINE}`, `USD rates: ${OFFLINE}`, `Gold: ${OFFLINE}`];
  test.each<[string, Array<{ name: string; currency: string | null; gold?: boolean }>, string[]]>([
    ["rupee holdings only: the rates and gold are no holding of theirs", [{ name: "Alpha Fund", currency: "INR" }, { name: "Infosys Ltd", currency: "INR" }], ["Alpha Fund", "Infosys Ltd"]],
    ["a dollar share: the dollar rate gaps it", [{ name: "Alpha Fund", currency: "INR" }, { name: "Apple Inc", currency: "USD" }], ["Alpha Fund", "Apple Inc"]],
    ["gold coins: gold and the dollar rate gap them once", [{ name: "Coins", currency: "INR", gold: true }], ["Coins"]],
    ["nothing held", [], []],
  ])("%s", (_, held, names) => {
    expect(historyGapNames(failures, held)).toEqual(names);
  });
});

describe("when a rebuild is due", () => {
  // Local wall-clock times, so the month of the stamp is the month the user sees.
  const at = (local: string) => new Date(local).getTime();
  const stamp = (local: string | null) => (local && /T/.test(local) ? new Date(local).toISOString() : local);
  const failedMay = '{"month":"2025-05","names":["X: failed"]}';

  test.each<[string | null, string, string, string, boolean]>([
    [null, "", "2025-05-20", "2025-05-20T10:00:00", true],
    ["2025-05-20T10:00:00", "", "2025-05-31", "2025-05-31T10:00:00", false],
    ["2025-05-20T10:00:00", "", "2025-06-01", "2025-06-01T10:00:00", true],
    ["2025-05-20T10:00:00", failedMay, "2025-05-20", "2025-05-20T10:30:00", false],
    ["2025-05-20T10:00:00", failedMay, "2025-05-20", "2025-05-20T11:00:00", true],
    ["not a date", "", "2025-05-20", "2025-05-20T10:00:00", true],
  ])("last %j, incomplete %j, today %s at %s → %j", (updated, incomplete, today, now, due) => {
    expect(historyRebuildDue(stamp(updated), incomplete, today, at(now))).toBe(due);
  });
});

test("past rates come from the series, today's from the latest rate; unknown is 0", () => {
  const fx = [
    { currency: "USD", rate_to_inr: 83, date: "2025-05-20" },
    { currency: "USD", rate_to_inr: 82, date: "2025-05-19" },
  ];
  const history = { "fx:USD": [{ date: "2024-01-31", value: 75 }, { date: "2024-02-29", value: 76 }] };
  const at = fxAt(fx, history);
  expect(at("USD", "2023-06-01")).toBe(75);
  expect(at("USD", "2024-03-15")).toBe(76);
  expect(at("USD", "2025-05-20")).toBe(83);
  expect(at("INR", "2020-01-01")).toBe(1);
  expect(Number.isNaN(at("EUR", "2024-01-01"))).toBe(true);
  expect(historyRate({ fx }, history)("EUR", "2024-01-01")).toBe(0);
});
