// The dialogs a new user found storing what was never typed: a redemption or a prepayment dated
// ahead, a cover ending before it began, an account opened in the future, a price kept from
// another day, a loan's preview that was not the figure it saved. In each, the refusal keeps the
// dialog open with the field's own words and stores nothing; the corrected entry is stored.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { dialog, pressIn, shift, TAB, typed } from "./forms.mjs";
import { launch, until, xq } from "./harness.mjs";
import { addAsset, addShare, appShown, createLedger, go, query, reload } from "./seed.mjs";

const TODAY = shift({});
const PRICED_DAY = "2025-03-03";
const UNPRICED_DAY = "2025-01-10";

// The control a label names inside the open dialog (the page behind it has labels of its own).
let open = "";
const inOpen = (label) => `${dialog(open)}//*[@id=string(${dialog(open)}//label[starts-with(normalize-space(), ${xq(label)})]/@for)]`;
const fill = (app, label, text) => app.type(inOpen(label), text);
const fillDate = (app, label, date) => app.type(inOpen(label), `${typed(date)}${TAB}`);
const valueOf = (app, label) => app.exec("return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue?.value ?? null", inOpen(label));

const assetRow = async (app, id) => {
  const [row] = await query(app, "SELECT is_closed, data FROM assets WHERE id = ?", [id]);
  return { closed: row.is_closed, data: JSON.parse(row.data) };
};
const shareRows = (app, ids) => query(app, "SELECT date, units, price, amount_minor FROM transactions WHERE instrument_id = ? ORDER BY id", [ids.share]);

// Each case: where, the dialog, what a person types that must be refused, the words shown,
// what the ledger still holds, then the correction and what it stores.
const CASES = [
  {
    name: "an FD redeemed 45 days ahead",
    at: (ids) => `/fixed/${ids.fd}`,
    open: "Redeem",
    title: "Redeem HDFC FD 2025",
    type: (app) => fillDate(app, "Redeemed on", shift({ days: 45 })),
    save: "Mark redeemed",
    message: `On or before ${typed(TODAY)}`,
    unchanged: async (app, ids) => {
      const fd = await assetRow(app, ids.fd);
      assert.equal(fd.closed, 0, "the FD stays open");
      assert.equal(fd.data.closed, undefined);
    },
    fix: (app) => fillDate(app, "Redeemed on", TODAY),
    stored: async (app, ids) => {
      const fd = await assetRow(app, ids.fd);
      assert.equal(fd.closed, 1);
      assert.equal(fd.data.closed.date, TODAY);
    },
  },
  {
    name: "a loan prepayment 20 days ahead",
    at: (ids) => `/loans/${ids.loan}`,
    open: "Record prepayment",
    title: "Record a prepayment",
    type: async (app) => {
      await fillDate(app, "Paid on", shift({ days: 20 }));
      await fill(app, "Amount", "1,00,000");
    },
    save: "Record prepayment",
    message: `On or before ${typed(TODAY)}`,
    unchanged: async (app, ids) => assert.equal((await assetRow(app, ids.loan)).data.prepayments, undefined),
    fix: (app) => fillDate(app, "Paid on", TODAY),
    stored: async (app, ids) =>
      assert.deepEqual(
        (await assetRow(app, ids.loan)).data.prepayments.map((p) => [p.date, p.amount]),
        [[TODAY, 100000]],
      ),
  },
  {
    name: "a term policy whose cover ends before it started",
    at: (ids) => `/insurance/${ids.term}`,
    open: "Edit",
    title: "Edit HDFC Click 2 Protect",
    type: (app) => fillDate(app, "Cover ends on", "2021-03-31"),
    save: "Save changes",
    message: "Cover must end after the policy started",
    unchanged: async (app, ids) => assert.equal((await assetRow(app, ids.term)).data.end_date, undefined),
    fix: (app) => fillDate(app, "Cover ends on", "2061-04-01"),
    stored: async (app, ids) => assert.equal((await assetRow(app, ids.term)).data.end_date, "2061-04-01"),
  },
  {
    name: "a PPF opened 200 days ahead",
    at: (ids) => `/fixed/${ids.ppf}`,
    open: "Edit",
    title: "Edit PPF · SBI",
    type: (app) => fillDate(app, "Opened on", shift({ days: 200 })),
    save: "Save changes",
    message: `On or before ${typed(TODAY)}`,
    unchanged: async (app, ids) => assert.equal((await assetRow(app, ids.ppf)).data.opened, "2015-04-01"),
    fix: (app) => fillDate(app, "Opened on", "2016-04-01"),
    stored: async (app, ids) => assert.equal((await assetRow(app, ids.ppf)).data.opened, "2016-04-01"),
  },
  {
    name: "a transaction on a day without a price, after a day with one",
    at: (ids) => `/investments/${ids.share}-${ids.asha}`,
    open: "Add transaction",
    title: "Add transaction",
    type: async (app) => {
      await fillDate(app, "Date", PRICED_DAY);
      await until("the price of that day", async () => ((await valueOf(app, "Price per unit")) === "1500" ? true : null));
      await fill(app, "Total amount", "15000");
      await until("units worked out", async () => ((await valueOf(app, "Units")) === "10" ? true : null));
      await fillDate(app, "Date", UNPRICED_DAY);
      await app.waitText("Couldn't find a price for that day. Enter it yourself.");
      // The other day's price and the units worked out from it are gone from their boxes.
      assert.equal(await valueOf(app, "Price per unit"), "");
      assert.equal(await valueOf(app, "Units"), "");
    },
    save: "Add transaction",
    message: "Enter the number of units",
    unchanged: async (app, ids) => assert.equal((await shareRows(app, ids)).length, 1),
    fix: (app) => fill(app, "Price per unit", "1600"),
    stored: async (app, ids) =>
      assert.deepEqual((await shareRows(app, ids)).at(-1), { date: UNPRICED_DAY, units: 9.375, price: 1600, amount_minor: 1500000 }),
  },
];

describe("dates that happened, ends after starts, filled-in values and previews", () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launch({ market: true, size: { width: 1380, height: 900 } });
    const { members } = await createLedger(app);
    ids.asha = members[0].id;
    const member = members[0].id;
    ids.fd = await addAsset(app, {
      member,
      type: "fd",
      name: "HDFC FD 2025",
      institution: "HDFC Bank",
      data: { principal: 100000, rate: 7, start: "2025-01-01", maturity: "2028-01-01", compounding: "quarterly", payout: "cumulative" },
    });
    ids.loan = await addAsset(app, {
      member,
      type: "loan",
      name: "SBI home loan",
      data: { kind: "Home loan", principal: 5000000, rate: 8.5, start: "2019-10-05", months: 240, rate_type: "floating", benchmark: "repo" },
    });
    ids.term = await addAsset(app, {
      member,
      type: "term",
      name: "HDFC Click 2 Protect",
      data: { sum_assured: 10000000, premium: 15000, frequency: "yearly", start: "2021-04-01" },
    });
    ids.ppf = await addAsset(app, { member, type: "ppf", name: "PPF · SBI", data: { balance: 500000, as_of: TODAY, opened: "2015-04-01" } });
    ids.share = await addShare(app, { member, name: "Zeta Tools Ltd", symbol: "ZZTOOLS.NS", units: 5, price: 1500, priceDate: PRICED_DAY });
    await reload(app);
    await appShown(app);
  });
  after(() => app?.quit());

  for (const c of CASES) {
    test(c.name, async () => {
      await go(app, c.at(ids));
      open = c.title;
      await app.press(c.open);
      await app.findX(dialog(c.title));
      await c.type(app);
      await pressIn(app, dialog(c.title), c.save);
      // Refused: the field's own words, focus on it, the dialog open, nothing new in the ledger.
      await app.findX(`${dialog(c.title)}//*[@role='alert'][contains(normalize-space(), "${c.message}")]`);
      assert.ok(await app.exec("return document.activeElement?.getAttribute('aria-invalid') === 'true'"), "focus is on the field in error");
      await c.unchanged(app, ids);
      await app.shoot(`dates-refused-${CASES.indexOf(c) + 1}`);

      // Corrected: the message goes and the entry is stored as typed.
      await c.fix(app);
      await pressIn(app, dialog(c.title), c.save);
      await until("the dialog closed", async () =>
        (await app.exec("return !document.evaluate(arguments[0], document, null, 9, null).singleNodeValue", dialog(c.title))) ? true : null,
      );
      await c.stored(app, ids);
    });
  }

  test("Add loan previews the outstanding today the saved loan shows", async () => {
    await go(app, "/loans");
    await app.press("Add loan");
    await app.click(await app.findX(`${dialog("What kind of loan?")}//button[.//div[normalize-space()='Home loan']]`));
    open = "Add home loan";
    await app.findX(dialog(open));
    await fill(app, "Name", "HDFC home loan");
    await fill(app, "Loan amount", "50,00,000");
    await fill(app, "Interest rate", "8.5");
    await fillDate(app, "First EMI on", "2019-10-05");
    await fill(app, "Tenure", "240");
    const previewOf = async () => {
      const t = await app.exec("return [...document.querySelectorAll('[role=dialog] span')].map((s) => s.textContent).find((t) => /^Outstanding today ≈/.test(t)) ?? ''");
      return t.replace(/^Outstanding today ≈\s*/, "");
    };
    const preview = await until("the preview", async () => ((await previewOf()).startsWith("₹") ? previewOf() : null));
    assert.notEqual(preview, "₹50,00,000", "years of EMIs are paid: less than the whole sum is owed");
    await app.shoot("dates-loan-preview");
    await pressIn(app, dialog(open), "Add loan");
    await until("the loan page", async () => (await app.url()).includes("/loans/"));
    const id = Number((await app.url()).split("/loans/")[1]);

    // The saved loan's Edit dialog shows the same figure, and the loan page its compact form.
    open = "Edit HDFC home loan";
    await app.press("Edit");
    await app.findX(dialog(open));
    assert.equal(await until("the edit preview", async () => ((await previewOf()) || null)), preview);
    await pressIn(app, dialog(open), "Cancel");
    const lakhs = (Number(preview.replace(/[₹,]/g, "")) / 1e5).toFixed(1);
    await app.waitText(`₹${lakhs} L`);
    assert.equal(JSON.parse((await query(app, "SELECT data FROM assets WHERE id = ?", [id]))[0].data).repayment, undefined);
  });
});
