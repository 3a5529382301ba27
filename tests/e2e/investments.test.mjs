// Investments in the real window against the fake market: adding a fund by search with its
// first purchase, selling and a dividend, correcting the sale, a weekly SIP, a price set by
// hand and deleting the holding; the add dialog opened from its address.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, sleep, until, xq } from "./harness.mjs";
import { todayUtc } from "./fakeMarket.mjs";
import { addShare, createLedger, go, query } from "./seed.mjs";

const WIDE = { width: 1380, height: 900 };
const CODE = "120503";
const FUND = "Alpha Flexi Cap Fund - Direct Plan - Growth";
const SHORT = "Alpha Flexi Cap Fund · Direct";

/** The control a visible label names (its text up to any "(optional)"). */
const field = (label) => `//*[@id=string(//label[starts-with(normalize-space(), ${xq(label)})]/@for)]`;
const inDialog = (xpath) => `//*[@role='dialog']${xpath}`;
const hash = (app) => app.exec("return location.hash");
const value = (app, xpath) => app.exec("return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue?.value ?? null", xpath);

/** Picks an option of the select a label names (the driver cannot click an option; the page sees a change). */
async function choose(app, label, option) {
  await app.findX(`${field(label)}/option[normalize-space()=${xq(option)}]`);
  await app.exec(
    `const s = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
     const o = [...s.options].find((x) => x.textContent.trim() === arguments[1]);
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(s, o.value);
     s.dispatchEvent(new Event("change", { bubbles: true }));`,
    field(label),
    option,
  );
}

/**
 * The chosen option, still chosen right before saving: on a busy machine the dialog can be drawn
 * afresh while the unlock's price refresh lands, and a flow must save what a person chose.
 */
async function stillChosen(app, label, option) {
  const shown = () =>
    app.exec(
      `const s = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
       return s ? s.options[s.selectedIndex].textContent.trim() : null;`,
      field(label),
    );
  if ((await shown()) !== option) await choose(app, label, option);
  assert.equal(await shown(), option);
}

/** Clicks what an XPath finds, finding it again when a re-render replaced it between the two steps. */
function tap(app, xpath) {
  return until(`a click on ${xpath}`, async () => {
    await app.click(await app.findX(xpath, 2000));
    return true;
  });
}

/** Presses the button or link whose text is exactly text. */
const press = (app, text) => tap(app, `(//button|//a)[normalize-space()=${xq(text)}]`);

async function dialogGone(app) {
  await until("the dialog to close", async () => !(await app.exec("return !!document.querySelector('[role=dialog]')")));
}

describe("investments", () => {
  let app;
  let fundId;
  let asha;
  const today = todayUtc();

  before(async () => {
    app = await launch({ market: true, size: WIDE });
    const m = app.market;
    m.setScheme({ code: CODE, name: FUND, isinGrowth: "INF000A01AB1", nav: 50, date: today, category: "Equity Scheme - Flexi Cap Fund" });
    m.setNavHistory(CODE, [
      { date: "2026-01-02", nav: 40 },
      { date: today, nav: 50 },
    ]);
    m.setQuote("INFY.NS", { price: 1620, prevClose: 1600, date: today });
    const { members } = await createLedger(app);
    asha = members[0].id;
    await addShare(app, { member: members[1].id, name: "Infosys Ltd", symbol: "INFY.NS", units: 40, price: 1620, buyPrice: 1400, priceDate: today });
  });
  after(() => app?.quit());

  test("/investments?add=1 opens the add dialog once and the address loses the parameter", async () => {
    await go(app, "/investments?add=1");
    await app.waitText("What would you like to add?");
    await until("the address without add=1", async () => (await hash(app)) === "#/investments");
    // Escape closes it, as it does any dialog.
    await until("the dialog closed by Escape", () =>
      app.exec(
        `if (document.querySelector("[role=dialog]")) window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
         return !document.querySelector("[role=dialog]");`,
      ),
    );
    await sleep(300);
    assert.equal(await app.exec("return !!document.querySelector('[role=dialog]')"), false);
  });

  test("adds a fund found in the AMFI list with its first purchase", async () => {
    await press(app, "Add investment");
    await tap(app, "//button[.//div[normalize-space()='Mutual fund']]");
    await app.type(field("Search"), "alpha flexi");
    await tap(app, `//button[.//span[normalize-space()=${xq(FUND)}]]`);
    await app.waitText(`First transaction · ${SHORT}`);
    await until("the day's NAV in the price", async () => (await value(app, field("Price per unit"))) === "50");
    await app.type(field("Units"), "100");
    await tap(app, inDialog("//button[normalize-space()='Add transaction']"));
    await app.waitText("Investment added");
    const [row] = await query(app, "SELECT t.type, t.units, t.price, t.amount_minor, t.member_id, t.source, i.amfi_code FROM transactions t JOIN instruments i ON i.id = t.instrument_id WHERE i.kind = 'mf'");
    assert.deepEqual(row, { type: "buy", units: 100, price: 50, amount_minor: 500000, member_id: asha, source: "manual", amfi_code: CODE });
    fundId = (await query(app, "SELECT id FROM instruments WHERE amfi_code = ?", [CODE]))[0].id;
    await app.waitText(SHORT);
    await app.waitText("Equity funds");
    await app.shoot("investments");
    // The narrowest window the program allows: the table hides columns rather than the page scrolling sideways.
    await app.setWindowRect({ width: 1024, height: 680 });
    await sleep(300);
    assert.equal(await app.exec("return document.documentElement.scrollWidth <= document.documentElement.clientWidth"), true);
    await app.screenshot("investments-narrow-light.png");
    await app.setWindowRect(WIDE);
  });

  test("a sale and a dividend reach the ledger with their signs, and the sale reopens with its values", async () => {
    await tap(app, `//tr[@tabindex='0']//div[normalize-space()=${xq(SHORT)}]`);
    await until("the holding's address", async () => (await hash(app)) === `#/investments/${fundId}-${asha}`);
    await app.waitText("1 in the ledger");

    await press(app, "Add transaction");
    await choose(app, "Type", "Sell / redeem");
    await app.type(field("Units"), "20");
    await app.type(field("Total amount"), "1200");
    await stillChosen(app, "Type", "Sell / redeem");
    await tap(app, inDialog("//button[normalize-space()='Add transaction']"));
    await dialogGone(app);
    await app.waitText("2 in the ledger");

    await press(app, "Add transaction");
    await choose(app, "Type", "Dividend received");
    await app.type(field("Total amount"), "250");
    await stillChosen(app, "Type", "Dividend received");
    await tap(app, inDialog("//button[normalize-space()='Add transaction']"));
    await dialogGone(app);
    await app.waitText("3 in the ledger");

    const rows = await query(app, "SELECT type, units, amount_minor FROM transactions WHERE instrument_id = ? ORDER BY id", [fundId]);
    assert.deepEqual(rows, [
      { type: "buy", units: 100, amount_minor: 500000 },
      { type: "sell", units: -20, amount_minor: -120000 },
      { type: "dividend", units: 0, amount_minor: -25000 },
    ]);

    await tap(app, "//button[starts-with(@aria-label, 'Edit Sell on ')]");
    await app.waitText("Edit transaction");
    assert.equal(await value(app, field("Type")), "sell");
    assert.equal(await value(app, field("Units")), "20");
    assert.equal(await value(app, field("Total amount")), "1200");
    await app.type(field("Total amount"), "1300");
    await press(app, "Save changes");
    await app.waitText("Transaction updated");
    const [sell] = await query(app, "SELECT units, amount_minor FROM transactions WHERE instrument_id = ? AND type = 'sell'", [fundId]);
    assert.deepEqual(sell, { units: -20, amount_minor: -130000 });
    await app.shoot("holding");
  });

  test("a weekly SIP shows its monthly figure on the card", async () => {
    await tap(app, "//section[.//h2[normalize-space()='SIP']]//button[normalize-space()='Set up SIP']");
    await app.waitText("Set up a SIP");
    await app.type(field("Amount (₹)"), "1000");
    await choose(app, "How often", "Weekly");
    await tap(app, inDialog("//button[normalize-space()='Set up SIP']"));
    await app.waitText("₹4,333 a month · 1 running");
    await app.waitText("₹1,000 every week");
    const [plan] = await query(app, "SELECT amount, frequency, start, status FROM sips WHERE instrument_id = ?", [fundId]);
    assert.deepEqual(plan, { amount: 1000, frequency: "weekly", start: today, status: "active" });
  });

  test("a price set by hand values the holding today", async () => {
    await press(app, "Set price");
    await app.waitText("Set price manually");
    // The stored price of the day fills the box first; typing then replaces it.
    await until("the day's price looked up", async () => (await value(app, field("Price per unit"))) === "50");
    await app.type(field("Price per unit"), "60");
    await tap(app, inDialog("//button[normalize-space()='Save']"));
    await dialogGone(app);
    const text = await app.waitText("80 units × 60.00");
    // Labels are drawn in capitals; the words are the same.
    assert.match(text, /Value today/i);
    const [p] = await query(app, "SELECT close, source FROM prices WHERE instrument_id = ? AND date = ?", [fundId, today]);
    assert.deepEqual(p, { close: 60, source: "Manual" });
  });

  test("deleting the holding lands back on the list", async () => {
    await tap(app, "//header//button[normalize-space()='Delete']");
    await app.waitText("Delete this holding?");
    await tap(app, inDialog("//button[normalize-space()='Delete']"));
    await until("the list's address", async () => (await hash(app)) === "#/investments");
    await app.waitText("Holding deleted");
    await app.waitText("Infosys Ltd");
    const left = await query(app, "SELECT (SELECT count(*) FROM transactions WHERE instrument_id = ?) AS t, (SELECT count(*) FROM sips) AS s, (SELECT count(*) FROM instruments WHERE id = ?) AS i", [fundId, fundId]);
    assert.deepEqual(left, [{ t: 0, s: 0, i: 0 }]);
  });
});
