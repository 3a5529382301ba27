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
    [{ updated: 3, failed: [], errors: ["Microsoft trades in USD, but its transactions were entered in INR. Check them."], dividends: 0 }, "Microsoft trades in USD, but its transactions were entered in INR. Check them.", "err"],
  ])("%j", (result, text, tone) => {
    expect(refreshToast(result)).toEqual({ text, tone });
  });

  const NOW_MS = new Date(2026, 2, 15, 12, 0);
  const hoursAgo = (h: number) => new Date(NOW_MS.getTime() - h * 3_600_000).toISOString();
  it.each([
    [
      "offline, the service's address left out",
      ["Quotes: error sending request for url (http://127.0.0.1:9/v7/finance/quote?symbols=TCS.NS)"],
      hoursAgo(3),
      "Prices couldn't be refreshed: share prices didn't answer. Prices were last updated 3 h ago. Check the internet connection and try again.",
      "Quotes: error sending request",
    ],
    [
      "several sources, updated days ago",
      ["AMFI: Couldn't reach AMFI: timed out", "FX: https://rates.example/latest?from=USD failed", "Quotes: offline"],
      new Date(2026, 2, 10, 14, 30).toISOString(),
      "Prices couldn't be refreshed: fund values, exchange rates and share prices didn't answer. Prices were last updated 10 Mar 2026, 2:30 pm. Check the internet connection and try again.",
      "AMFI: Couldn't reach AMFI: timed out · FX: failed · Quotes: offline",
    ],
    ["never fetched", ["Quotes: connection refused", "FX"], null, "Prices couldn't be refreshed: share prices didn't answer. Prices haven't been fetched yet. Check the internet connection and try again.", "Quotes: connection refused · FX"],
    ["every source failing a minute after a good refresh", ["Quotes: offline"], hoursAgo(1 / 60), "Prices couldn't be refreshed: share prices didn't answer. Prices were last updated 1 min ago. Check the internet connection and try again.", "Quotes: offline"],
    ["other sources worked in the same run", ["Quotes: offline"], hoursAgo(0), "Some prices couldn't be refreshed: share prices didn't answer. Try again later.", "Quotes: offline", true],
  ])("a source that fails: %s", (_, errors, lastUpdated, text, detail, someUpdated = false) => {
    const t = refreshToast({ updated: 0, failed: [], errors, dividends: 0, lastUpdated, someUpdated }, NOW_MS);
    expect(t).toEqual({ text, tone: "err", detail });
    expect(`${t.text} ${t.detail}`).not.toMatch(/https?:|\/\//);
  });
});
