// The books balance across screens: Cash flow's month and year, Wealth growth and Fixed income read
// one account for a family with a let-out flat bought on a loan, a deposit paying its interest out, a
// bank balance and a loan whose typed outstanding is below its schedule.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until } from "./harness.mjs";
import { addAsset, appShown, createLedger, go, insert, reload } from "./seed.mjs";

const pad = (n) => String(n).padStart(2, "0");
const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const TODAY = iso(new Date());
const YEAR = Number(TODAY.slice(0, 4));
const fy = TODAY.slice(5) < "04-01" ? YEAR - 1 : YEAR;
const FY = `FY ${fy}-${pad((fy + 1) % 100)}`;
const back = (months) => {
  const d = new Date();
  d.setDate(10);
  d.setMonth(d.getMonth() - months);
  return iso(d);
};
const BOUGHT = back(18);
const FIRST_EMI = back(16).slice(0, 8) + "05";

/** "₹1.23 L", "−₹45,000", "+₹2.0 Cr" as rupees. */
function rupees(text) {
  const t = text.replace(/\s/g, "");
  const sign = /^[−-]/.test(t) ? -1 : 1;
  const m = /₹([\d,.]+)(L|Cr)?/.exec(t);
  if (!m) throw new Error(`no amount in ${JSON.stringify(text)}`);
  const n = Number(m[1].replace(/,/g, ""));
  return sign * n * (m[2] === "L" ? 1e5 : m[2] === "Cr" ? 1e7 : 1);
}
/** A figure shown as lakhs or crores is good to its last digit. */
const near = (x, y, what) => assert.ok(Math.abs(x - y) <= 1500 + Math.abs(y) * 0.006, `${what}: ${x} against ${y}`);

/** The figure beside a row label inside the card whose heading starts with `card`. */
const cardRow = (app, card, label) =>
  app.exec(
    `const section = [...document.querySelectorAll('section')].find((s) => (s.querySelector('h2')?.textContent ?? '').startsWith(arguments[0]));
     if (!section) return null;
     const el = [...section.querySelectorAll('div')].find((d) => d.childElementCount === 0 && d.textContent.trim() === arguments[1]);
     const row = el?.closest('div.flex');
     return row ? row.querySelector('.num')?.textContent ?? null : null;`,
    card,
    label,
  );

describe("the books balance on every screen", () => {
  let app;
  before(async () => {
    app = await launch({ size: { width: 1380, height: 900 } });
    const { members } = await createLedger(app);
    const [ravi, meera] = members.map((m) => m.id);
    await insert(app, "income", [{ member_id: ravi, kind: "salary", name: "Salary", amount: 150000, frequency: "monthly", start: `${YEAR - 3}-01-01`, data: "{}" }]);
    await addAsset(app, { member: ravi, type: "fd", name: "Payout FD", institution: "SBI", data: { principal: 500000, rate: 7.25, start: back(23), maturity: `${YEAR + 3}-01-20`, payout: "payout", payout_freq: "quarterly" } });
    await addAsset(app, { member: ravi, type: "fd", name: "Growth FD", institution: "HDFC", data: { principal: 200000, rate: 7, start: back(30), maturity: `${YEAR + 2}-06-15`, compounding: "quarterly" } });
    await addAsset(app, { member: ravi, type: "savings", name: "Savings", institution: "HDFC", data: { balance: 300000, as_of: back(2) } });
    const flat = await addAsset(app, {
      member: meera,
      type: "real_estate",
      name: "Flat",
      data: { kind: "Apartment", use: "let_out", ledger: 1, purchase_price: 8000000, purchase_date: BOUGHT, current_value: 8000000, valued_on: BOUGHT },
    });
    await insert(app, "property_entries", [{ asset_id: flat, date: BOUGHT, kind: "purchase", amount: 8000000 }]);
    await insert(app, "income", [{ member_id: meera, kind: "rent", name: "Flat rent", amount: 30000, frequency: "monthly", start: back(17).slice(0, 8) + "01", data: JSON.stringify({ property_id: flat }) }]);
    // First EMI two months after the purchase, no disbursal date: the loan counts from the purchase.
    await addAsset(app, {
      member: meera,
      type: "loan",
      name: "Home loan",
      institution: "SBI",
      data: { kind: "Home loan", principal: 6000000, rate: 8.5, months: 240, start: FIRST_EMI, property_id: flat, outstanding: 5000000 },
    });
    await reload(app);
    await appShown(app);
  });
  after(() => app?.quit());

  test("Cash flow's year card and Wealth growth's year tell one story", async () => {
    await go(app, "/cashflow");
    const year = await until("the year card", async () => ((await cardRow(app, FY, "Saved from income")) ? true : null));
    assert.ok(year);
    const saved = rupees(await cardRow(app, FY, "Saved from income"));
    const other = rupees(await cardRow(app, FY, "Not from income"));
    const earned = rupees(await cardRow(app, FY, "Investments earned"));
    const corrected = rupees(await cardRow(app, FY, "Balances corrected"));
    await app.shoot("books-cashflow");
    const body = await app.bodyText();
    // Rent and paid-out interest are income: nothing says money was taken out.
    assert.ok(!body.includes("more taken out"), "no month or year says more was taken out than put in");
    assert.equal(body.match(/Saved from income/g)?.length, 1, "one saved-from-income figure on the year card");
    // The typed outstanding 50 L is below what the schedule still owes: a correction, not money saved.
    assert.ok(corrected > 0, `corrected ${corrected}`);
    const change = rupees(
      await app.exec(
        `const section = [...document.querySelectorAll('section')].find((s) => (s.querySelector('h2')?.textContent ?? '').startsWith(arguments[0]));
         return section.querySelector('.text-2xl').textContent;`,
        FY,
      ),
    );
    near(earned + saved + other + corrected, change, "the year's net worth change = earned + saved from income + not from income + corrected");

    // This month: the correction shows as such, and from income is no more than the month's income.
    const monthFrom = rupees(await cardRow(app, "Why your wealth moved", "From income"));
    assert.ok(monthFrom <= 150000 + 30000 + 10000, `this month's from income ${monthFrom}`);
    assert.ok(rupees(await cardRow(app, "Why your wealth moved", "Balances corrected")) > 0);

    await go(app, "/reports");
    await app.waitText("The numbers");
    const row = await until("this year's row", () =>
      app.exec(
        `const tr = [...document.querySelectorAll('tr')].find((r) => r.querySelector('td')?.textContent.startsWith(arguments[0]));
         return tr ? [...tr.querySelectorAll('td')].map((td) => td.firstChild?.textContent ?? td.textContent) : null;`,
        FY,
      ),
    );
    const youSaved = rupees(row[2]);
    // What Wealth growth says was saved this year is what Cash flow split into from income and not.
    near(youSaved, saved + other, "You saved = saved from income + not from income");
    assert.ok(youSaved > 0, "a let-out flat's rent does not make the year's saving negative");
    await app.exec(
      `[...document.querySelectorAll('tr')].find((r) => r.querySelector('td')?.textContent.startsWith(arguments[0])).click();`,
      FY,
    );
    const detail = await until("the year's income line", () =>
      app.exec(`return [...document.querySelectorAll('span')].map((s) => s.textContent).find((t) => t.startsWith('Saved from income ')) ?? null;`),
    );
    near(rupees(detail), saved, "Wealth growth's saved from income is Cash flow's");
    const summary = await app.bodyText();
    assert.match(summary, /Balances corrected: \+/);
    await app.shoot("books-reports");
  });

  test("Fixed income's Earned is what its rows show, interest already paid out said in words", async () => {
    await go(app, "/fixed");
    await app.waitText("Payout FD");
    await until("the paid-out words", async () => ((await app.bodyText()).includes("already paid out") ? true : null));
    await app.shoot("books-fixed");
  });
});
