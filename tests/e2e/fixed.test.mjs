// Deposits and small savings in the real window: adding an FD through the asset editor and
// seeing it on the table, the summary and the ladder; renewing, correcting, undoing and
// redeeming; a PPF's term; an aged balance; rate cards added from an FD's rate check; and
// pictures of the page, an FD and an NPS account in both themes.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until, xq } from "./harness.mjs";
import { addAsset, createLedger, go, query, reload, appShown } from "./seed.mjs";

const WIDE = { width: 1380, height: 900 };
const MON = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const pad = (n) => String(n).padStart(2, "0");
const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const shift = ({ days = 0, months = 0, years = 0 }) => {
  const d = new Date();
  d.setFullYear(d.getFullYear() + years, d.getMonth() + months, d.getDate() + days);
  return iso(d);
};
const typed = (date) => `${date.slice(8, 10)}/${date.slice(5, 7)}/${date.slice(0, 4)}`;
const long = (date) => `${Number(date.slice(8, 10))} ${MON[Number(date.slice(5, 7)) - 1]} ${date.slice(0, 4)}`;
const TODAY = iso(new Date());

// The control a visible label names (the label's own text, "(optional)" and all).
const field = (label) => `//*[@id=string(//label[starts-with(normalize-space(), ${xq(label)})]/@for)]`;
const dialog = (title) => `//*[@role='dialog'][.//h2[normalize-space()=${xq(title)}]]`;
const TAB = "\uE004";

async function fill(app, label, text) {
  await app.type(field(label), text);
}
async function fillDate(app, label, date) {
  await app.type(field(label), `${typed(date)}${TAB}`);
}
async function pressIn(app, scope, text) {
  await app.click(await app.findX(`${scope}//button[normalize-space()=${xq(text)}]`));
}
const dataOf = async (app, id) => JSON.parse((await query(app, "SELECT data FROM assets WHERE id = ?", [id]))[0].data);
const textOf = (app, css) => app.exec("return document.querySelector(arguments[0])?.innerText ?? ''", css);

describe("fixed income", () => {
  let app;
  let members;
  const ids = {};
  before(async () => {
    app = await launch({ size: WIDE });
    ({ members } = await createLedger(app));
    const [asha, vikram] = members.map((m) => m.id);
    ids.matured = await addAsset(app, {
      member: asha,
      type: "fd",
      name: "SBI FD 2025",
      institution: "State Bank of India",
      data: { principal: 200000, rate: 6.8, start: shift({ years: -1, days: -5 }), maturity: shift({ days: -5 }), compounding: "quarterly", tds_from: "none" },
    });
    ids.soon = await addAsset(app, {
      member: vikram,
      type: "fd",
      name: "Kotak FD soon",
      institution: "Kotak Mahindra Bank",
      data: { principal: 50000, rate: 7, start: shift({ months: -11 }), maturity: shift({ days: 30 }), compounding: "quarterly", tds_from: "none" },
    });
    ids.ppf = await addAsset(app, {
      member: asha,
      type: "ppf",
      name: "PPF · SBI",
      institution: "State Bank of India",
      data: { balance: 900000, as_of: shift({ months: -2 }), opened: "2015-05-10" },
    });
    ids.savings = await addAsset(app, {
      member: vikram,
      type: "savings",
      name: "HDFC savings",
      institution: "HDFC Bank",
      data: { balance: 40000, as_of: shift({ days: -200 }) },
    });
    ids.nps = await addAsset(app, {
      member: asha,
      type: "nps",
      name: "NPS Tier I",
      institution: "Protean CRA",
      data: {
        pran: "110012345678",
        tier: "I",
        balance: 640000,
        as_of: shift({ months: -3 }),
        contributed: 500000,
        withdrawn: 0,
        statement_xirr: 0.1025,
        scheme_choice: "Active choice",
        nav_date: shift({ months: -3 }),
        points: [
          { date: shift({ months: -15 }), value: 520000, contributed: 440000 },
          { date: shift({ months: -3 }), value: 640000, contributed: 500000 },
        ],
        periods: [{ from: shift({ months: -15 }), to: shift({ months: -3 }) }],
        contributions: [{ date: shift({ months: -6 }), particulars: "By voluntary contribution", employee: 50000, employer: 0, total: 50000, ref: "c1" }],
        schemes: [
          { assetClass: "E", pfm: "SBI Pension Funds", units: 9000.1234, nav: 48.1234, value: 433100 },
          { assetClass: "G", pfm: "SBI Pension Funds", units: 7000, nav: 29.5714, value: 206900 },
        ],
      },
    });
    await reload(app);
    await appShown(app);
  });
  after(() => app?.quit());

  test("an FD of ₹1,00,000 at 7% quarterly for a year shows its maturity value on the table, the next-to-come-back card and the ladder", async () => {
    await go(app, "/fixed");
    await app.waitText("Fixed deposits");
    await app.press("Add holding");
    await app.click(await app.findX(`//button[.//div[normalize-space()='Fixed deposit']]`));
    await app.findX(dialog("Add FD"));
    await fill(app, "Name", "Axis FD 2026");
    await fill(app, "Bank / NBFC", "Axis Bank");
    await fill(app, "Amount deposited", "100000");
    await fill(app, "Interest rate", "0.07");
    const maturity = shift({ years: 1 });
    await fillDate(app, "Opened on", TODAY);
    await fillDate(app, "Matures on", maturity);
    await pressIn(app, dialog("Add FD"), "Add FD");
    await app.waitText("0.07% looks low. Enter the rate as a percent: 7 for 7%");
    await fill(app, "Interest rate", "7");
    await pressIn(app, dialog("Add FD"), "Add FD");
    await app.waitText("Added");
    const [row] = await query(app, "SELECT id, data FROM assets WHERE name = 'Axis FD 2026'");
    ids.axis = row.id;
    assert.deepEqual(
      { ...JSON.parse(row.data), day_count: undefined },
      { principal: 100000, rate: 7, start: TODAY, maturity, compounding: "quarterly", payout: "cumulative", issuer: "bank", tax_saver: "no", account_kind: "resident", tds_from: "deposit", tds_freq: "yearly", day_count: undefined },
    );
    const block = await until("the FD row", async () => {
      const t = await textOf(app, "#fixed-fd");
      return t.includes("Axis FD 2026") ? t : null;
    });
    assert.match(block, /₹1,07,186/);
    const body = await app.bodyText();
    assert.match(body, /Next to come back/i);
    const label = `${MON[Number(maturity.slice(5, 7)) - 1]} ${maturity.slice(0, 4)}: 1 deposit, ₹1,07,186`;
    await app.findX(`//button[@aria-label=${xq(label)}]`);
    await app.shoot("fixed");
  });

  test("a matured FD renews, its first term is corrected, the renewal undone; a redeemed FD leaves the summary, the ladder and the 90 days", async () => {
    await go(app, `/fixed/${ids.matured}`);
    await app.waitText("Rate check");
    await app.press("Renew");
    const renew = dialog("Renew SBI FD 2025");
    await app.findX(renew);
    await fill(app, "New interest rate", "71");
    await pressIn(app, renew, "Renew");
    await app.waitText("71% looks high. Did you mean 7.10%?");
    await fill(app, "New interest rate", "7.1");
    await pressIn(app, renew, "Renew");
    await app.waitText("Renewed");
    let data = await dataOf(app, ids.matured);
    assert.equal(data.history.length, 1);
    assert.equal(data.rate, 7.1);
    assert.equal(data.start, shift({ days: -5 }));
    await app.waitText("Held ");
    await app.click(await app.findX(`//button[@aria-label='Edit term 1']`));
    const correct = dialog("Correct term 1");
    await app.findX(correct);
    await fill(app, "Interest rate (% a year)", "6.9");
    await pressIn(app, correct, "Save");
    await app.waitText("Term 1 corrected");
    data = await dataOf(app, ids.matured);
    assert.equal(data.history[0].rate, 6.9);
    await app.click(await app.findX(`//button[@aria-label='Edit term 1']`));
    await pressIn(app, correct, "Undo renewal");
    await pressIn(app, `//*[@role='dialog'][.//*[normalize-space()='Undo this renewal?']]`, "Undo renewal");
    await app.waitText("Renewal undone");
    data = await dataOf(app, ids.matured);
    assert.equal(data.history, undefined);
    assert.equal(data.rate, 6.9);

    await go(app, "/fixed");
    const due = await until("the 90-day card", async () => {
      const t = await app.exec("return [...document.querySelectorAll('section')].find((s) => s.innerText.startsWith('Due in the next 90 days'))?.innerText ?? ''");
      return t.includes("Kotak FD soon") ? t : null;
    });
    assert.match(due, /Kotak FD soon/);
    const before = await textOf(app, "body");
    assert.match(before, /6 accounts/);
    await go(app, `/fixed/${ids.soon}`);
    await app.waitText("Kotak FD soon");
    await app.press("Redeem");
    const redeem = dialog("Redeem Kotak FD soon");
    await app.findX(redeem);
    await app.waitText("Closed early: enter what the bank paid");
    await pressIn(app, redeem, "Mark redeemed");
    await app.waitText("Marked as redeemed");
    const closed = (await query(app, "SELECT is_closed, data FROM assets WHERE id = ?", [ids.soon]))[0];
    assert.equal(closed.is_closed, 1);
    assert.equal(JSON.parse(closed.data).closed.date, TODAY);
    assert.match(await app.waitText("Reopen"), /closed at/i);

    await go(app, "/fixed");
    // The tables follow the summary once it is painted.
    const after = await until("the summary without it, and its row closed", async () => {
      const t = await textOf(app, "body");
      return t.includes("5 accounts") && /Redeemed/.test(t) ? t : null;
    });
    assert.doesNotMatch(await app.exec("return [...document.querySelectorAll('section')].find((s) => s.innerText.startsWith('Due in the next 90 days'))?.innerText ?? ''"), /Kotak FD soon/);
    const ladder = await app.exec("return [...document.querySelectorAll('[aria-label=\"Amount maturing by month\"] button')].map((b) => b.getAttribute('aria-label')).join('|')");
    assert.doesNotMatch(ladder, /₹5[0-9],/);
    assert.match(after, /Redeemed/);
  });

  test("a PPF shows its maturity and year of 15; an aged bank balance asks for an update", async () => {
    await go(app, "/fixed");
    const ppf = await until("the PPF block", async () => {
      const t = await textOf(app, "#fixed-ppf");
      return t.includes("PPF · SBI") ? t : null;
    });
    const fy = (d) => (Number(d.slice(5, 7)) >= 4 ? Number(d.slice(0, 4)) : Number(d.slice(0, 4)) - 1);
    assert.match(ppf, new RegExp(`Year ${Math.min(15, fy(TODAY) - 2015 + 1)} of 15`));
    assert.match(ppf, /1 Apr 2031/);
    const cash = await textOf(app, "#fixed-savings");
    assert.match(cash, /update/);
    await go(app, `/fixed/${ids.savings}`);
    await app.waitText(`Last balance ₹40,000 on ${long(shift({ days: -200 }))}, 7 months ago. Values since then are estimated.`);
    await app.waitText("Update balance");
  });

  test("an FD at a bank without cards offers a rate card; a bad row is refused; the card saved gives renewal advice", async () => {
    await go(app, `/fixed/${ids.axis}`);
    await app.waitText("No rate cards for “Axis Bank” yet.");
    await app.press("Add a rate card");
    const editor = dialog("Add a rate card");
    await app.findX(editor);
    await app.type(`//input[@aria-label='Row 1 rate']`, "66");
    await pressIn(app, editor, "Save card");
    await app.waitText("Row 1: enter the rate as a percentage, like 6.60");
    await app.type(`//input[@aria-label='Row 1 rate']`, "7.1");
    await app.type(`//input[@aria-label='Row 2 rate']`, "7.2");
    await pressIn(app, editor, "Save card");
    await app.waitText("Row 3: enter the rate as a percentage, like 6.60");
    await app.click(await app.findX(`//button[@aria-label='Remove row 4']`));
    await app.type(`//input[@aria-label='Row 3 rate']`, "7");
    await pressIn(app, editor, "Save card");
    await app.waitText("Rate card saved");
    const cards = JSON.parse((await query(app, "SELECT value FROM settings WHERE key = 'fd_rate_cards'"))[0].value);
    assert.equal(cards.length, 1);
    assert.equal(cards[0].bank, "axis-bank");
    assert.equal(cards[0].bank_name, "Axis Bank");
    const body = await app.waitText("pays the most at Axis Bank");
    assert.match(body, /Renewal · /);
    assert.match(body, /2 years at 7\.20%/);
    await app.press("Show details");
    await app.waitText("Each term, against the cards that day");
    await app.press("Rate cards");
    const manager = dialog("FD rate cards");
    await app.findX(manager);
    await app.click(await app.findX(`${manager}//tr[@aria-selected]/td[1]`));
    await app.waitText("Card from");
    await pressIn(app, manager, "Done");
    await app.shoot("fixed-fd");
  });

  test("an NPS account's page shows its statements and scheme split", async () => {
    await go(app, `/fixed/${ids.nps}`);
    const body = await app.waitText("Where it's invested");
    assert.match(body, /PRAN 110012345678/);
    assert.match(body, /XIRR from Protean/);
    assert.match(body, /10\.3%/);
    await app.waitText("Statements");
    await app.shoot("fixed-nps");
  });

  test("at the smallest window the page never scrolls sideways; wide tables scroll in their card", async () => {
    await app.setWindowRect({ width: 1024, height: 680 });
    await go(app, "/fixed");
    await app.waitText("Public Provident Fund");
    const sideways = await app.exec("const e = document.scrollingElement; return [...document.querySelectorAll('main, #root')].some((m) => m.scrollWidth > m.clientWidth + 1) || e.scrollWidth > e.clientWidth + 1");
    assert.equal(sideways, false);
    await app.shoot("fixed-narrow");
    await app.setWindowRect(WIDE);
  });
});
