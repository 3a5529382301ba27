// A holding's panels in the real window against the fake market: paths not taken, the
// 31 Jan 2018 value of an old equity fund, dividends kept in step with the service, and a
// new trading code for a share that lost its prices. One program start serves every flow.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launch, until, xq } from "./harness.mjs";
import { shiftDate, todayUtc } from "./fakeMarket.mjs";
import { createLedger, go, insert, query, reload } from "./seed.mjs";

const today = todayUtc();
const yearAgo = (() => {
  const d = new Date(`${today}T00:00:00Z`);
  d.setUTCFullYear(d.getUTCFullYear() - 1);
  return d.toISOString().slice(0, 10);
})();
const days = (Date.parse(today) - Date.parse(yearAgo)) / 86_400_000;
const inIN = (n) => Math.round(n).toLocaleString("en-IN");
const pct2 = (f) => `${(f * 100).toFixed(2)}%`;

let app;
const ids = {};

before(async () => {
  app = await launch({ market: true, size: { width: 1380, height: 900 } });
  const m = app.market;
  // The index rose 20% and gold 10% over the year; the fund itself 15%.
  m.setHistory("^NSEI", [
    { date: shiftDate(yearAgo, -5), close: 20000 },
    { date: shiftDate(yearAgo, 40), close: 21000 },
    { date: shiftDate(today, -1), close: 24000 },
  ]);
  m.setHistory("GOLDBEES.NS", [
    { date: shiftDate(yearAgo, -3), close: 50 },
    { date: shiftDate(today, -1), close: 55 },
  ]);
  m.setScheme({ code: "100001", name: "Alpha Nifty Index Fund - Direct Plan - Growth", nav: 115, date: today, category: "Equity Scheme - Index Funds" });
  m.setNavHistory("100001", [
    { date: yearAgo, nav: 100 },
    { date: shiftDate(yearAgo, 180), nav: 108 },
    { date: today, nav: 115 },
  ]);
  m.setScheme({ code: "100002", name: "Beta Bluechip Fund - Direct Plan - Growth", nav: 90, date: today, category: "Equity Scheme - Large Cap Fund" });
  m.setNavHistory("100002", [{ date: "2017-06-01", nav: 20 }, { date: today, nav: 90 }]);
  m.setQuote("INFY.NS", { price: 1600, prevClose: 1590 });
  m.setDividends("INFY.NS", { dividends: [{ date: "2024-06-03", amount: 1.2 }, { date: "2025-05-30", amount: 20 }] });
  m.setQuote("TMPV.NS", { price: 410.5, prevClose: 405 });

  const { members } = await createLedger(app);
  const asha = members[0].id;
  ids.member = asha;
  [ids.index, ids.bluechip, ids.infy, ids.tata] = await insert(app, "instruments", [
    { kind: "mf", name: "Alpha Nifty Index Fund - Direct Plan - Growth", amfi_code: "100001", currency: "INR", country: "IN" },
    { kind: "mf", name: "Beta Bluechip Fund - Direct Plan - Growth", amfi_code: "100002", currency: "INR", country: "IN" },
    { kind: "stock", name: "Infosys Ltd", symbol: "INFY.NS", isin: "INE009A01021", exchange: "NSE", currency: "INR", country: "IN" },
    { kind: "stock", name: "Tata Motors Ltd", symbol: "TATAMOTORS.NS", isin: "INE155A01099", exchange: "NSE", currency: "INR", country: "IN" },
  ]);
  const buy = (instrument_id, date, units, price) => ({
    instrument_id, member_id: asha, date, type: "buy", units, price, amount_minor: Math.round(units * price * 100), source: "manual",
  });
  await insert(app, "transactions", [
    buy(ids.index, yearAgo, 1000, 100),
    buy(ids.bluechip, "2017-06-01", 500, 20),
    buy(ids.infy, "2024-01-10", 100, 1500),
    buy(ids.tata, "2024-02-01", 50, 900),
  ]);
  // The window's own refresh may have stored today's price of a holding just added, as it would
  // over the seeded one a moment later: that price stands, rather than the seeding failing on it.
  await insert(
    app,
    "prices",
    [
      { instrument_id: ids.index, date: today, close: 115, source: "AMFI" },
      { instrument_id: ids.bluechip, date: today, close: 90, source: "AMFI" },
      { instrument_id: ids.infy, date: today, close: 1600, source: "Yahoo" },
      { instrument_id: ids.tata, date: shiftDate(today, -30), close: 950, source: "Yahoo" },
    ],
    { ifAbsent: true },
  );
  await reload(app);
});

after(async () => {
  await app?.quit();
});

const holding = (id) => `/investments/${id}-${ids.member}`;

/** The cells of the comparison table's row whose first cell starts with label. */
async function pathRow(label) {
  return until(`the path row ${label}`, () =>
    app.exec(
      `const rows = [...document.querySelectorAll("tr")].filter((r) => r.cells.length >= 7 && r.cells[0].innerText.trim().startsWith(arguments[0]));
       return rows.length ? [...rows[0].cells].map((c) => c.innerText.trim()) : null;`,
      label,
    ),
  );
}

const pressChip = (label) => app.press(label);

/** Brings the card titled title to the top of the window, for its picture. */
const showCard = (title) =>
  app.exec(
    `const h = [...document.querySelectorAll("h2")].find((e) => e.textContent.trim() === arguments[0]);
     if (h) h.closest("section").scrollIntoView({ block: "start" });`,
    title,
  );

/** A flow that keeps a picture of the screen it failed on. */
function flow(name, body) {
  test(name, async () => {
    try {
      await body();
    } catch (e) {
      await app.screenshot(`panels-failed-${name.slice(0, 24).replace(/\W+/g, "-")}.png`).catch(() => {});
      throw e;
    }
  });
}

flow("three paths on a fund bought a year ago: values and XIRR, a third replaces path C, a second press removes it", async () => {
  await go(app, holding(ids.index));
  await app.waitText("How it has grown");
  await app.findX(`//button[normalize-space()=${xq("Nifty 50 index")}]`);

  await pressChip("Nifty 50 index");
  const nifty = await pathRow("Nifty 50 index");
  // 1,00,000 buys 5 units at 20,000; 5 × 24,000 today.
  assert.equal(nifty[1], "1,00,000");
  assert.equal(nifty[3], "1,20,000");
  assert.equal(nifty[5], pct2(1.2 ** (365 / days) - 1));

  await pressChip("Gold");
  const gold = await pathRow("Gold (GOLDBEES)");
  assert.equal(gold[3], "1,10,000");

  await pressChip("PPF 7.1%");
  const ppf = await pathRow("PPF");
  assert.equal(ppf[3], inIN(100000 * 1.071 ** (days / 365)));
  assert.equal(ppf[5], "7.10%");
  const actual = await pathRow("Actual");
  assert.equal(actual[3], "1,15,000");
  assert.equal(ppf[6], `−₹${inIN(115000 - 100000 * 1.071 ** (days / 365))}`);
  // The third choice took path C's place: gold is gone, the index stays.
  await until("gold replaced", async () => !(await app.bodyText()).includes("Gold (GOLDBEES)"));
  assert.ok((await app.bodyText()).includes("Nifty 50 index"));
  await app.exec(`document.querySelector("table")?.scrollIntoView({ block: "end" })`);
  await app.shoot("holding-paths");

  await pressChip("PPF 7.1%");
  await until("PPF removed", () =>
    app.exec(`return ![...document.querySelectorAll("tr")].some((r) => r.cells.length >= 7 && r.cells[0].innerText.trim().startsWith("PPF"))`),
  );
  const pressed = await app.exec(
    `return [...document.querySelectorAll("button[aria-pressed=true]")].map((b) => b.innerText.trim())`,
  );
  assert.ok(pressed.includes("Nifty 50 index"));
  assert.ok(!pressed.includes("PPF 7.1%"));
});

flow("an equity fund bought in 2017 asks for its 31 Jan 2018 value and shows it once entered", async () => {
  await go(app, holding(ids.bluechip));
  await app.waitText("Grandfathering needs the 31 Jan 2018 value.");
  await app.waitText("FMV needed");
  await showCard("Capital gains");
  await app.shoot("holding-gains-fmv");
  await app.press("Enter");
  const box = `//label[.//span[normalize-space()=${xq("31 Jan 2018 value")}]]//input`;
  await app.type(box, "12O\uE007");
  await app.waitText("Enter the value as a number above 0, or leave the box empty to clear it");
  await app.type(box, "150\uE007");
  await app.waitText("31 Jan 2018 value 150.00");
  const [row] = await query(app, "SELECT fmv_2018 FROM instruments WHERE id = ?", [ids.bluechip]);
  assert.equal(row.fmv_2018, 150);
  // The lot is now taxed on the 2018 value, capped at what it would sell for: min(500 × 150, 500 × 90) = 45,000.
  await app.waitText("2018 FMV");
  const lot = await app.exec(
    `const r = [...document.querySelectorAll("tr")].find((tr) => tr.innerText.includes("2018 FMV")); return r ? [...r.cells].map((c) => c.innerText.trim()) : null;`,
  );
  assert.deepEqual(lot.slice(0, 3), ["1 Jun 2017", "500", "10,000"]);
  assert.match(lot[3], /^45,000\s*2018 FMV$/);
});

flow("dividends come from the service, and an amount corrected by hand stays on a later visit", async () => {
  await go(app, holding(ids.infy));
  // Only the newest year is open; the 2024 payout is in the year before.
  await app.waitText("Expand all 2 years", 30000);
  await app.press("Expand all 2 years");
  const first = `//input[@aria-label=${xq("Amount received on 3 Jun 2024 (₹120)")}]`;
  await app.findX(first, 30000);
  await app.waitText("before TDS");
  await showCard("Dividends");
  await app.shoot("holding-dividends");
  await app.type(first, "108\uE004");
  await until("the edit stored", async () => {
    const [r] = await query(app, "SELECT amount_minor, note, source FROM transactions WHERE instrument_id = ? AND date = '2024-06-03'", [ids.infy]);
    return r && r.amount_minor === -10800 && r.note === "Edited for 100 units" && r.source === "yahoo-dividend";
  });

  // Away and back: the sync runs again on the card and leaves the corrected amount. The list
  // must be on screen in between, or the two address changes meet as one and nothing unmounts.
  await go(app, "/investments");
  await app.waitText("Add investment");
  await go(app, holding(ids.infy));
  await app.waitText("Expand all 2 years", 30000);
  await app.press("Expand all 2 years");
  await app.findX(`//input[@aria-label=${xq("Amount received on 3 Jun 2024 (₹108)")}]`, 30000);
  await app.waitText("edited");
  const rows = await query(app, "SELECT date, amount_minor, note FROM transactions WHERE instrument_id = ? AND type = 'dividend' ORDER BY date", [ids.infy]);
  assert.deepEqual(rows, [
    { date: "2024-06-03", amount_minor: -10800, note: "Edited for 100 units" },
    { date: "2025-05-30", amount_minor: -200000, note: "Before TDS" },
  ]);
});

flow("a share without prices takes a new code typed in lower case", async () => {
  await go(app, holding(ids.tata));
  await app.waitText("Yahoo has no prices for TATAMOTORS.NS");
  await app.press("Set new code");
  const field = `//*[@id=string(//label[normalize-space()=${xq("NSE code (or a Yahoo code)")}]/@for)]`;
  await app.type(field, "tmpv");
  await app.findX(`//button[normalize-space()=${xq("Use TMPV.NS")}]`);
  await app.shoot("holding-new-code");
  await app.press("Use TMPV.NS");
  await app.waitText("Tata Motors Ltd now uses TMPV.NS");
  await app.waitText("now trades as TMPV");
  const [row] = await query(app, "SELECT symbol FROM instruments WHERE id = ?", [ids.tata]);
  assert.equal(row.symbol, "TMPV.NS");
  assert.ok(app.market.requests.some((r) => r.path === "/v8/finance/chart/TMPV.NS"));
  await app.shoot("holding-notices");
});
