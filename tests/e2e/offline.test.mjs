// A new ledger without the network: the add dialog's fund and share searches say in one plain
// sentence that their list could not be reached, and never "No matches." for a search that did
// not run; once the market service answers, the same search finds the fund.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until, xq } from "./harness.mjs";
import { startFakeMarket, todayUtc } from "./fakeMarket.mjs";
import { createLedger, go } from "./seed.mjs";

const FUND = "Alpha Flexi Cap Fund - Direct Plan - Growth";
const FUND_OFFLINE = "Couldn't reach the AMFI scheme list, so the search didn't run; try again when you're online.";
const SHARES_OFFLINE = "Couldn't reach the market service, so the search didn't run; try again when you're online.";

const field = (label) => `//*[@id=string(//label[starts-with(normalize-space(), ${xq(label)})]/@for)]`;

/** Clicks what an XPath finds, finding it again when a re-render replaced it between the two steps. */
const tap = (app, xpath) =>
  until(`a click on ${xpath}`, async () => {
    await app.click(await app.findX(xpath, 2000));
    return true;
  });

/** The text of the add dialog's result list once a search has settled (not "Searching…"). */
const settledList = (app) =>
  until("the search to settle", async () => {
    const text = await app.exec(
      `const d = document.querySelector("[role=dialog]");
       const list = d && d.querySelector("[data-testid=search-results]");
       return list ? list.innerText : null;`,
    );
    return text && !/Searching/.test(text) ? text : null;
  });

async function pickKind(app, label) {
  if (await app.exec("return !!document.querySelector('[aria-label=Back]')")) await tap(app, "//button[@aria-label='Back']");
  await tap(app, `//button[.//div[normalize-space()=${xq(label)}]]`);
}

describe("searching while offline", () => {
  let app;
  let market;

  before(async () => {
    // The program's services point at a port that refuses every connection until the market comes up.
    market = await startFakeMarket();
    await market.kill();
    app = await launch({ market });
    await createLedger(app);
  });
  after(async () => {
    await app?.quit();
    await market?.close();
  });

  test("both searches say their list could not be reached, and no search says No matches.", async () => {
    await go(app, "/investments?add=1");
    await app.waitText("What would you like to add?");

    await pickKind(app, "Mutual fund");
    await app.type(field("Search"), "alpha flexi");
    await app.waitText(FUND_OFFLINE);
    let list = await settledList(app);
    assert.equal(list.trim(), FUND_OFFLINE);
    await app.shoot("add-fund-offline");

    await pickKind(app, "Indian stock / ETF");
    await app.type(field("Search"), "infosys");
    await app.waitText(SHARES_OFFLINE);
    list = await settledList(app);
    assert.equal(list.trim(), SHARES_OFFLINE);

    const body = await app.bodyText();
    assert.doesNotMatch(body, /No matches\./);
    assert.doesNotMatch(body, /127\.0\.0\.1|https?:|error sending request|NAVAll/);
  });

  test("with the market service up, the same search finds the fund", async () => {
    market.setScheme({ code: "120503", name: FUND, isinGrowth: "INF000A01AB1", nav: 50, date: todayUtc(), category: "Equity Scheme - Flexi Cap Fund" });
    await market.revive();

    await pickKind(app, "Mutual fund");
    await app.type(field("Search"), "alpha flexi");
    await app.findX(`//*[@role='dialog']//button[.//span[normalize-space()=${xq(FUND)}]]`);
    const list = await settledList(app);
    assert.doesNotMatch(list, /Couldn't reach|No matches/);
  });
});
