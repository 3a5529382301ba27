import { stripAgeText } from "./marketsText";

const NOW = new Date("2026-12-17T10:00:00Z");
const TODAY = "2026-12-17";

test.each<[string, Array<string | null>, string | null, string | null]>([
  ["one day, fetched an hour ago", ["2026-12-17", "2026-12-17", null], "2026-12-17T09:00:00Z", "Close or last price on 17 Dec · fetched 1 h ago"],
  ["markets closed on different days", ["2026-12-17", "2026-12-16"], "2026-12-17T09:58:00Z", "Close or last price on 16 Dec to 17 Dec · fetched 2 min ago"],
  ["fetched days ago: the dates say it", ["2026-12-12"], "2026-12-12T11:00:00Z", "Close or last price on 12 Dec"],
  ["last year's close keeps its year", ["2025-12-31", "2026-01-02"], null, "Close or last price on 31 Dec 2025 to 2 Jan"],
  ["no dated quote", [null, null], "2026-12-17T09:00:00Z", null],
])("%s", (_, dates, fetchedAt, text) => {
  expect(stripAgeText(dates, fetchedAt, NOW, TODAY)).toBe(text);
});
