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
  const OFFLINE = "No connection could be made, or it took too long to answer.";
  const SHARES = { funds: false, quoted: true, gold: false, foreign: false };
  it.each([
    [
      "offline, the service's address left out",
      ["Quotes: error sending request for url (http://127.0.0.1:9/v7/finance/quote?symbols=TCS.NS)"],
      hoursAgo(3),
      "Prices couldn't be refreshed: share prices didn't answer. Prices were last updated 3 h ago. Check the internet connection and try again.",
      `Share prices: ${OFFLINE}`,
    ],
    [
      "several sources, updated days ago",
      ["AMFI: Couldn't reach AMFI: timed out", "FX: error sending request for url (https://rates.example/latest?from=USD)", "Quotes: error sending request for url (http://127.0.0.1:9/v8/finance/chart/X)"],
      new Date(2026, 2, 10, 14, 30).toISOString(),
      "Prices couldn't be refreshed: fund values, exchange rates and share prices didn't answer. Prices were last updated 10 Mar 2026, 2:30 pm. Check the internet connection and try again.",
      `Fund values: ${OFFLINE} · Exchange rates: ${OFFLINE} · Share prices: ${OFFLINE}`,
      false,
      { funds: true, quoted: true, gold: false, foreign: true },
    ],
    ["never fetched", ["Quotes: connection refused"], null, "Prices couldn't be refreshed: share prices didn't answer. Prices haven't been fetched yet. Check the internet connection and try again.", `Share prices: ${OFFLINE}`],
    ["other sources worked in the same run", ["Quotes: error sending request"], hoursAgo(0), "Some prices couldn't be refreshed: share prices didn't answer. Try again later.", `Share prices: ${OFFLINE}`, true],
    [
      "a missing file and an unreadable list, in words",
      ["Quotes: Couldn't open /tmp/x/cache.json: No such file or directory", "AMFI: Not a readable spreadsheet: Cannot detect file format"],
      hoursAgo(1),
      "Prices couldn't be refreshed: share prices and fund values didn't answer. Prices were last updated 1 h ago. Check the internet connection and try again.",
      "Share prices: The file wasn't found. · Fund values: Its format wasn't recognised.",
      false,
      { funds: true, quoted: true, gold: false, foreign: false },
    ],
    [
      "a family with gold but no shares hears of the gold price",
      ["Quotes: error sending request", "FX: error sending request"],
      hoursAgo(1),
      "Prices couldn't be refreshed: the gold price and exchange rates didn't answer. Prices were last updated 1 h ago. Check the internet connection and try again.",
      `The gold price: ${OFFLINE} · Exchange rates: ${OFFLINE}`,
      false,
      { funds: false, quoted: false, gold: true, foreign: false },
    ],
    [
      "a family with funds only never hears of shares or exchange rates",
      ["AMFI: Couldn't reach AMFI: error sending request for url (http://127.0.0.1:9/spages/NAVAll.txt)", "Quotes: error sending request", "FX: error sending request"],
      hoursAgo(1),
      "Prices couldn't be refreshed: fund values didn't answer. Prices were last updated 1 h ago. Check the internet connection and try again.",
      `Fund values: ${OFFLINE}`,
      false,
      { funds: true, quoted: false, gold: false, foreign: false },
    ],
  ])("a source that fails: %s", (_, errors, lastUpdated, text, detail, someUpdated = false, holds = SHARES) => {
    const t = refreshToast({ updated: 0, failed: [], errors, dividends: 0, lastUpdated, someUpdated, holds }, NOW_MS);
    expect(t).toEqual({ text, tone: "err", detail });
    expect(`${t.text} ${t.detail}`).not.toMatch(/https?:|\/\/|error sending|No such file|Cannot detect/);
  });

  it("an offline refresh of a family holding nothing that is priced names no service", () => {
    const nothing = { funds: false, quoted: false, gold: false, foreign: false };
    const t = refreshToast({ updated: 0, failed: [], errors: ["Quotes: error sending request", "FX: error sending request"], dividends: 0, lastUpdated: null, holds: nothing }, NOW_MS);
    expect(t).toEqual({ text: "Prices couldn't be refreshed. Prices haven't been fetched yet. Check the internet connection and try again.", tone: "err" });
  });
});
