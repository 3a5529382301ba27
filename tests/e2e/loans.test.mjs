// The loan page in the real window: a home loan added through the asset editor with its EMI and
// outstanding; a prepayment previewed and recorded; a rate change; marking it repaid and reopening
// it; a what-if lump sum above what is owed; and pictures in both themes.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { dialog, field, fill, fillDate, pressIn, shift, textOf } from "./forms.mjs";
import { launch, until } from "./harness.mjs";
import { createLedger, go, query } from "./seed.mjs";

const WIDE = { width: 1380, height: 900 };
const loanData = async (app, id) => JSON.parse((await query(app, "SELECT data FROM assets WHERE id = ?", [id]))[0].data);

describe("the loan page", () => {
  let app;
  let id;
  const firstEmi = shift({ months: -13, days: 0 }).slice(0, 8) + "05";
  before(async () => {
    app = await launch({ size: WIDE });
    await createLedger(app);
  });
  after(() => app?.quit());

  test("a home loan of 50,00,000 at 8.5% for 240 months shows EMI 43,391 and what is owed", async () => {
    await go(app, "/loans");
    await app.waitText("No loans yet");
    await app.press("Add loan");
    await app.click(await app.findX(`${dialog("What kind of loan?")}//button[.//div[normalize-space()='Home loan']]`));
    const editor = dialog("Add home loan");
    await app.findX(editor);
    await fill(app, "Name", "SBI home loan");
    await fill(app, "Loan amount", "50,00,000");
    await fill(app, "Interest rate", "8.5");
    await fillDate(app, "First EMI on", firstEmi);
    await fill(app, "Tenure", "240");
    await pressIn(app, editor, "Add loan");
    await until("the loan page", async () => (await app.url()).includes("/loans/"));
    await app.waitText("EMI schedule");
    id = Number((await app.url()).split("/loans/")[1]);
    const headline = await textOf(app, "[data-testid=loan-page]");
    assert.match(headline, /EMI\s*₹43,391/i);
    assert.match(headline, /Outstanding\s*₹4\d\.\d+ L/i);
    await app.shoot("loan-page");
  });

  test("a prepayment is previewed, then ends the loan sooner", async () => {
    const before = await loanData(app, id);
    assert.equal(before.prepayments, undefined);
    await app.press("Record prepayment");
    const form = dialog("Record a prepayment");
    await app.findX(form);
    await fill(app, "Amount", "5,00,000");
    const preview = await until("the preview", async () => {
      const t = await textOf(app, "[data-testid=loan-preview]");
      return t.includes("sooner") ? t : null;
    });
    assert.match(preview, /Saves ₹[\d,]+ of interest over the rest of the loan/);
    assert.match(preview, /Ends .* sooner, on /);
    await pressIn(app, form, "Record prepayment");
    await app.waitText("Prepayment recorded");
    const after = await loanData(app, id);
    assert.deepEqual(after.prepayments.map((p) => [p.amount, p.effect]), [[500000, "tenure"]]);
    await app.waitText("sooner than first agreed");
  });

  test("a rate change is recorded with its effect", async () => {
    await app.press("Rate changed");
    const form = dialog("The rate changed");
    await app.findX(form);
    await fill(app, "New rate", "41");
    await pressIn(app, form, "Record rate change");
    await app.waitText("Enter the new rate, like 8.25");
    await fill(app, "New rate", "8.1");
    await pressIn(app, form, "Record rate change");
    await app.waitText("Rate change recorded");
    const data = await loanData(app, id);
    assert.equal(data.rate_changes.length, 1);
    assert.equal(data.rate_changes[0].rate, 8.1);
    const history = await app.bodyText();
    assert.match(history, /8\.10%/);
  });

  test("a what-if lump sum above what is owed is capped at the outstanding", async () => {
    await fill(app, "Lump sum now", "10 cr");
    const result = await until("the what-if", async () => {
      const t = await textOf(app, "[data-testid=what-if-result]");
      return t.includes("falls by") ? t : null;
    });
    assert.match(result, /Interest still to come falls by ₹[\d,]+/);
    const capped = result;
    await fill(app, "Lump sum now", "20 cr");
    await until("the same figures", async () => (await textOf(app, "[data-testid=what-if-result]")) === capped);
    await app.shoot("loan-what-if");
  });

  test("marking it repaid hides editing and offers to reopen", async () => {
    await app.press("Mark repaid");
    await pressIn(app, "//*[@role='dialog']", "Mark repaid");
    await app.waitText("SBI home loan: repaid");
    await app.findX("//button[normalize-space()='Reopen']");
    const buttons = await app.exec("return [...document.querySelectorAll('button')].map((b) => b.innerText.trim())");
    assert.ok(!buttons.includes("Edit"));
    assert.ok(!buttons.includes("Record prepayment"));
    await app.press("Reopen");
    await app.waitText("Reopened");
    await app.findX("//button[normalize-space()='Edit']");
    const [row] = await query(app, "SELECT is_closed FROM assets WHERE id = ?", [id]);
    assert.equal(row.is_closed, 0);
  });
});
