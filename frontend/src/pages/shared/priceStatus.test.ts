import { priceStatusText, refreshToast } from "./priceStatus";

const NOW = new Date(2026, 2, 10, 15, 0); // 10 Mar 2026, 3:00 pm local
const TODAY = "2026-03-10";
const ago = (ms: number) => new Date(NOW.getTime() - ms).toISOString();

describe("priceStatusText", () => {
  it.each<[string, Partial<Parameters<typeof priceStatusText>[0]>, string, string, string | null, boolean]>([
    ["never fetched", { updatedAt: null }, "Prices not fetched yet", "", null, true],
    ["30 minutes ago", { updatedAt: ago(30 * 60_000) }, "Prices updated ", "30 min ago", null, false],
    ["two days ago", { updatedAt: new Date(2026, 2, 8, 21, 5).toISOString() }, "Prices as of ", "8 Mar, 9:05 pm", "over a day old", true],
    ["last year", { updatedAt: new Date(2025, 11, 30, 9, 5).toISOString() }, "Prices as of ", "30 Dec 2025, 9:05 am", "over a day old", true],
    ["sources failed", { updatedAt: ago(60_000), refreshIssues: { sources: 2, holdings: 3 } }, "Prices updated ", "1 min ago", "2 price sources didn't answer", true],
    ["one holding failed", { updatedAt: ago(60_000), refreshIssues: { sources: 0, holdings: 1 } }, "Prices updated ", "1 min ago", "1 holding couldn't be priced", true],
    ["running", { updatedAt: ago(60_000), running: true }, "Refreshing prices…", "", null, false],
  ])("%s", (_, patch, lead, strong, issue, warn) => {
    const none = { updatedAt: null, refreshIssues: null, lastPriceDate: null, running: false };
    const s = priceStatusText({ ...none, ...patch }, NOW, TODAY);
    expect([s.lead, s.strong, s.issue, s.warn]).toEqual([lead, strong, issue, warn]);
  });

  it("names the latest close only when fresh and older than today", () => {
    const fresh = { updatedAt: ago(60_000), refreshIssues: null, running: false };
    expect(priceStatusText({ ...fresh, lastPriceDate: "2026-03-06" }, NOW, TODAY).latestClose).toBe("latest close 6 Mar");
    expect(priceStatusText({ ...fresh, lastPriceDate: TODAY }, NOW, TODAY).latestClose).toBeNull();
    expect(priceStatusText({ ...fresh, updatedAt: null, lastPriceDate: "2026-03-06" }, NOW, TODAY).latestClose).toBeNull();
  });

  it("titles the button with the full time", () => {
    expect(priceStatusText({ updatedAt: null, refreshIssues: null, lastPriceDate: null, running: false }, NOW, TODAY).title).toBe("Refresh prices");
    const t = new Date(2026, 2, 10, 14, 30).toISOString();
    expect(priceStatusText({ updatedAt: t, refreshIssues: null, lastPriceDate: null, running: false }, NOW, TODAY).title).toBe(
      "Refresh prices · last updated 10 Mar 2026, 2:30 pm",
    );
  });
});

describe("refreshToast", () => {
  it.each([
    [{ updated: 3, failed: [], errors: [], dividends: 0 }, "Prices updated", "ok"],
    [{ updated: 3, failed: [], errors: [], dividends: 1 }, "Prices updated · 1 dividend added", "ok"],
    [{ updated: 3, failed: ["A", "B"], errors: [], dividends: 2 }, "Prices updated · 2 dividends added · 2 couldn't be priced", "ok"],
    [{ updated: 0, failed: ["A"], errors: ["Quotes: connection refused", "FX"], dividends: 0 }, "Quotes: connection refused", "err"],
  ])("%j", (result, text, tone) => {
    expect(refreshToast(result)).toEqual({ text, tone });
  });
});
