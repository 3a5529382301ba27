// The unlocked application in the real window: the sidebar and locking, then the Overview
// with seeded ledgers: its figures, its empty states and links, and the price refresh
// against the fake market, alive and dead.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until } from "./harness.mjs";
import { addAsset, addShare, appShown, createLedger, go, insert, lockNow, query, reload, unlock } from "./seed.mjs";

const WIDE = { width: 1380, height: 900 };
const SMALL = { width: 1024, height: 680 };

const text = (app, css) => app.exec("return document.querySelector(arguments[0])?.innerText ?? ''", css);
const hash = (app) => app.exec("return location.hash");

function overviewReady(app) {
  return until("the Overview", () => app.exec("return !!document.querySelector('[data-overview=ready]')"), 30000);
}

// Both sizes, both themes: <name>-light.png, <name>-dark.png and the same with -1024.
async function shootSizes(app, name) {
  await app.exec("document.querySelector('#main')?.scrollTo(0, 0)");
  await app.setWindowRect(WIDE);
  await app.shoot(name);
  await app.exec("document.querySelector('#main')?.scrollTo(0, 1e6)");
  await app.shoot(`${name}-end`);
  await app.exec("document.querySelector('#main')?.scrollTo(0, 0)");
  await app.setWindowRect(SMALL);
  await app.shoot(`${name}-1024`);
  await app.setWindowRect(WIDE);
}

describe("the frame and the Overview", () => {
  let app;
  let members;
  before(async () => {
    app = await launch({ market: true, size: WIDE });
    // Dead until the refresh flow: the refresh at unlock must not price anything before it.
    await app.market.kill();
    ({ members } = await createLedger(app));
  });
  after(() => app?.quit());

  test("the sidebar shows the whole family, its size and that nothing is backed up or priced yet", async () => {
    await until("the member count", async () => (await text(app, "[data-testid=member-picker]")).includes("2 members"));
    assert.match(await text(app, "[data-testid=member-picker]"), /Whole family/);
    const status = await until("the status lines", async () => {
      const t = await text(app, "[data-testid=sidebar-status]");
      return t.includes("Prices ·") && !t.includes("Prices · …") ? t : null;
    });
    assert.match(status, /Encrypted on this device/);
    assert.match(status, /Backup · never/);
    assert.match(status, /Prices · not fetched/);
  });

  test("an empty ledger says so and its two links open import and fixed income", async () => {
    await overviewReady(app);
    await app.waitText("Your ledger is empty");
    await shootSizes(app, "overview-empty");
    await app.press("Import a CAS statement");
    await until("the import page", async () => (await hash(app)) === "#/import");
    await go(app, "/");
    await app.press("Add an FD or PPF");
    await until("fixed income", async () => (await hash(app)) === "#/fixed");
    await go(app, "/");
  });

  test("Lock now returns to the lock screen and the theme survives the unlock", async () => {
    await app.exec("localStorage.setItem('brisvale.theme', 'dark')");
    await lockNow(app);
    await unlock(app);
    await appShown(app);
    assert.equal(await app.exec("return document.documentElement.classList.contains('dark')"), true);
    await app.exec("localStorage.setItem('brisvale.theme', 'light'); document.documentElement.classList.remove('dark')");
  });

  test("net worth reads in rupees, lakhs and crores at the boundaries", async () => {
    const [asha] = members;
    const id = await addAsset(app, { member: asha.id, type: "savings", name: "Savings", institution: "HDFC Bank", data: { balance: 75000 } });
    for (const [balance, figure] of [
      [75000, "₹75,000"],
      [99999, "₹99,999"],
      [100000, "₹1.00L"],
      [8500000, "₹85.0L"],
      [9999999, "₹1.00Cr"],
      [12000000, "₹1.20Cr"],
    ]) {
      await app.ok("db_execute", { sql: "UPDATE assets SET data = json_set(data, '$.balance', ?) WHERE id = ?", params: [balance, id] });
      await reload(app);
      await overviewReady(app);
      const shown = await until(`net worth ${figure}`, async () => {
        const t = (await text(app, "[data-testid=net-worth-figure]")).replace(/\s+/g, "");
        return t === figure ? t : null;
      });
      assert.equal(shown, figure);
    }
    await app.ok("db_execute", { sql: "DELETE FROM assets WHERE id = ?", params: [id] });
  });

  test("a member with nothing recorded sees their own empty view", async () => {
    const [asha, vikram] = members;
    await addAsset(app, { member: asha.id, type: "savings", name: "Savings", institution: "HDFC Bank", data: { balance: 250000 } });
    await reload(app);
    await overviewReady(app);
    await app.click(await app.find("[data-testid=member-picker]"));
    await app.click(await app.findX(`//*[@role='menuitemradio'][contains(., '${vikram.name}')]`));
    await app.waitText(`Nothing recorded for ${vikram.name}`);
    assert.match(await text(app, "[data-testid=member-picker]"), /Vikram Rao/);
    await app.press("Show the whole family");
    await until("the family's net worth", async () => (await text(app, "[data-testid=net-worth-figure]")).length > 0);
    assert.equal(await app.exec("return localStorage.getItem('brisvale.member')"), "");
  });

  test("Refresh prices prices a share from the fake market, and a dead service leaves the status as it was", async () => {
    const [asha, vikram] = members;
    await app.market.revive();
    app.market.setQuote("EXAMPLE.NS", { price: 1500, prevClose: 1480 });
    await addShare(app, { member: asha.id, name: "Example Industries", symbol: "EXAMPLE.NS", units: 100, price: 1200, buyPrice: 1000, priceDate: "2024-01-02" });
    await addAsset(app, { member: vikram.id, type: "fd", name: "50100123456789", institution: "State Bank of India", data: { principal: 500000, rate: 7, start: "2024-04-01", maturity: "2029-04-01", compounding: "quarterly", payout: "cumulative" } });
    await reload(app);
    await overviewReady(app);
    await app.press("Refresh prices");
    await until("the toast", async () => (await app.bodyText()).includes("Prices updated"), 30000);
    const rows = await query(app, "SELECT close FROM prices p JOIN instruments i ON i.id = p.instrument_id WHERE i.symbol = ? ORDER BY date DESC LIMIT 1", ["EXAMPLE.NS"]);
    assert.equal(rows[0].close, 1500);
    await until("the fresh status", async () => (await text(app, "[data-testid=price-status]")).includes("Prices updated"));
    const updatedAt = async () => (await query(app, "SELECT value FROM settings WHERE key = 'prices_updated_at'"))[0]?.value;
    const before = await updatedAt();
    assert.ok(before);
    assert.match(await text(app, "[data-testid=sidebar-status]"), /Prices · (just now|1 min ago)/);
    assert.ok(app.market.seen("/v8/finance/chart/EXAMPLE.NS").length > 0);

    await app.market.kill();
    try {
      await app.press("Refresh prices");
      const alert = await until("the error toast", () => app.exec("return document.querySelector('[role=alert]')?.innerText ?? ''"), 60000);
      assert.match(alert, /^Prices couldn.t be refreshed: .*didn.t answer\. Prices were last updated /);
      assert.doesNotMatch(alert, /https?:|127\.0\.0\.1/);
      await until("the refresh to end", () => app.exec("return !document.querySelector('[data-testid=price-status]')?.disabled"));
      assert.equal(await updatedAt(), before);
      assert.match(await text(app, "[data-testid=price-status]"), /^Prices updated/);
      assert.match(await text(app, "[data-testid=sidebar-status]"), /Prices · (just now|\d+ min ago)/);
    } finally {
      await app.market.revive();
    }
  });

  test("the filled Overview: every card, and a class in the allocation opens its page", async () => {
    const [asha] = members;
    await addAsset(app, { member: asha.id, type: "real_estate", name: "Whitefield flat", data: { purchase_price: 6000000, purchase_date: "2019-05-10", current_value: 9500000, valued_on: "2025-03-31" } });
    await addAsset(app, { member: asha.id, type: "loan", name: "Home loan", institution: "SBI", data: { kind: "Home loan", principal: 4000000, rate: 8.5, start: "2019-06-10", months: 240 } });
    await insert(app, "income", [{ member_id: asha.id, kind: "salary", name: "Salary", amount: 180000, frequency: "monthly", start: "2018-04-01" }]);
    await reload(app);
    await overviewReady(app);
    const body = await app.waitText("Largest holdings");
    for (const title of ["Where it sits", "Wealth over time", "Next 12 months", "This month", "Ledger completeness", "Coming up", "Returns by asset class", "By member"]) {
      assert.ok(body.includes(title), `the card "${title}"`);
    }
    await shootSizes(app, "overview");
    await app.click(await app.findX("//section[.//h2[normalize-space()='Where it sits']]//button[contains(., 'Real estate')]"));
    await until("the property page", async () => (await hash(app)) === "#/property");
    await go(app, "/");
  });
});
