// Cash flow, the income editor, the wealth-growth report and the tax planner in the real window.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until, xq } from "./harness.mjs";
import { addAsset, createLedger, go, insert, query, reload, setSettings, appShown } from "./seed.mjs";

const TAB = "\uE004";
const field = (label) => `//*[@id=string(//label[normalize-space()=${xq(label)}]/@for)]`;
const byAria = (label) => `//*[@aria-label=${xq(label)}]`;
const dialogButton = (text) => `//div[@role='dialog']//button[normalize-space()=${xq(text)}]`;

const pad = (n) => String(n).padStart(2, "0");
const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const inDays = (n) => {
  const d = new Date();
  d.setDate(d.getDate() + n);
  return iso(d);
};
const TODAY = iso(new Date());
const MONTH = TODAY.slice(0, 7);
const LONG = new Date().toLocaleString("en-GB", { month: "long" });
const fyOf = (date) => (date.slice(5) < "04-01" ? Number(date.slice(0, 4)) - 1 : Number(date.slice(0, 4)));
const FD_START = `${Number(TODAY.slice(0, 4)) - 2}${TODAY.slice(4)}`;
const fyLabel = (y) => `FY ${y}-${pad((y + 1) % 100)}`;

async function pressIn(app, xpath) {
  await app.click(await app.findX(xpath));
}

async function selectOption(app, label, value) {
  await app.exec(
    `const el = document.getElementById([...document.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[0]).htmlFor);
     const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
     set.call(el, arguments[1]); el.dispatchEvent(new Event('change', { bubbles: true }));`,
    label,
    String(value),
  );
}

const incomeMonthLine = (app) =>
  app.exec(
    `const card = [...document.querySelectorAll('section')].find((s) => s.querySelector('h2')?.textContent === 'Income sources');
     const cell = card && [...card.querySelectorAll('div')].find((d) => d.textContent === 'a month');
     return cell ? cell.previousElementSibling.textContent : null;`,
  );

describe("cash flow, reports and the tax planner", () => {
  let app;
  let members;
  before(async () => {
    app = await launch({ size: { width: 1380, height: 900 } });
    ({ members } = await createLedger(app));
    // A deposit opened two years ago gives the months and years something to show.
    await addAsset(app, { member: members[0].id, type: "fd", name: "SBI FD", institution: "SBI", data: { principal: 500000, rate: 7.5, start: FD_START, maturity: `${Number(TODAY.slice(0, 4)) + 3}${TODAY.slice(4)}`, compounding: "quarterly" } });
    await reload(app);
    await appShown(app);
  });
  after(() => app?.quit());

  test("a salary of 1.85 lakh a month is added, counted, corrected to nothing and reset", async () => {
    await go(app, "/cashflow");
    await app.waitText("Add your take-home salary");
    await app.press("Add income");
    await app.findX(dialogButton("Add income"));
    await app.type(field("Name"), "Infosys salary");
    await app.type(field("Take-home amount (₹)"), "1.85 lakh");
    await pressIn(app, dialogButton("Add income"));
    await app.waitText("Income added");
    const [row] = await query(app, "SELECT member_id, amount, frequency, start FROM income");
    assert.deepEqual(row, { member_id: members[0].id, amount: 185000, frequency: "monthly", start: `${MONTH}-01` });
    await until("the month's total", async () => ((await incomeMonthLine(app)) === "₹1.85 L" ? true : null));
    await go(app, "/");
    await app.waitText("This month");
    await app.shoot("cashflow-overview");
    await until("this month's income on the Overview", () =>
      app.exec(
        `const card = [...document.querySelectorAll('section')].find((s) => s.querySelector('h2')?.textContent === 'This month');
         const income = card && [...card.querySelectorAll('dt')].find((d) => d.textContent === 'Income');
         return income?.nextElementSibling?.textContent === '₹1.85 L';`,
      ),
    );
    await go(app, "/cashflow");

    // A stream that starts within a month counts in "a month"; one further off does not.
    await insert(app, "income", [
      { member_id: members[1].id, kind: "pension", name: "Pension", amount: 20000, frequency: "monthly", start: inDays(20), data: {} },
      { member_id: members[1].id, kind: "business", name: "Consulting", amount: 40000, frequency: "monthly", start: inDays(40), data: {} },
    ]);
    await reload(app);
    await appShown(app);
    await go(app, "/cashflow");
    await until("the month's total with the pension", async () => ((await incomeMonthLine(app)) === "₹2.05 L" ? true : null));
    await app.shoot("cashflow");
    await app.exec("[...document.querySelectorAll('h2')].find((h) => h.textContent.startsWith('Month by month')).scrollIntoView()");
    await app.shoot("cashflow-months");

    // This month: correct the salary to an empty box, which skips the month, then reset it.
    await pressIn(app, `//button[@aria-pressed][contains(normalize-space(), '· so far')]`);
    await pressIn(app, `//button[contains(normalize-space(), ${xq(`${LONG} ${MONTH.slice(0, 4)}: each payment`)})]`);
    await pressIn(app, `//li[contains(., 'Infosys salary')]//button[normalize-space()='Correct']`);
    // Typed then erased, so the box is empty the way a person leaves it.
    await app.type(byAria(`Infosys salary received in ${MONTH}`), "x\uE003");
    await app.press("Save");
    const overrides = async () => JSON.parse((await query(app, "SELECT data FROM income WHERE name = 'Infosys salary'"))[0].data).overrides ?? {};
    await until("the month skipped", async () => ((await overrides())[MONTH] === 0 ? true : null));
    await app.waitText("corrected");
    await app.exec("[...document.querySelectorAll('h4')].find((h) => h.textContent.startsWith('Income ·')).scrollIntoView({ block: 'center' })");
    await app.shoot("cashflow-correction");
    await pressIn(app, `//li[contains(., 'Infosys salary')]//button[normalize-space()='Reset']`);
    await until("the correction gone", async () => (!(MONTH in (await overrides())) ? true : null));
  });

  test("the tax planner keeps three amounts typed quickly, and names the sections by year", async () => {
    await addAsset(app, { member: members[0].id, type: "ppf", name: "PPF · SBI" });
    await addAsset(app, { member: members[0].id, type: "ssy", name: "SSY · Post office" });
    await reload(app);
    await appShown(app);
    await go(app, "/tax");
    const fy = fyOf(TODAY);
    await app.findX(byAria("Amount for PPF · SBI"));
    await selectOption(app, "Financial year", 2025);
    await app.waitText("Section 80C");
    assert.ok(!(await app.bodyText()).includes("sections are renumbered"));
    await app.type(byAria("Amount for PPF · SBI"), `1.5L${TAB}`);
    await app.type(byAria("Amount for SSY · Post office"), `50,000${TAB}`);
    await app.type(byAria("Amount for Other (tuition fees, ULIP, …)"), `12k${TAB}`);
    const key = `${members[0].id}:2025`;
    const [ppf, ssy] = await query(app, "SELECT id FROM assets WHERE type IN ('ppf', 'ssy') ORDER BY type");
    await until("all three amounts stored", async () => {
      const [s] = await query(app, "SELECT value FROM settings WHERE key = 'tax_entries'");
      const own = s ? JSON.parse(s.value)[key] : null;
      return own && own[`c80:${ppf.id}`] === 150000 && own[`c80:${ssy.id}`] === 50000 && own["c80:other"] === 12000 ? true : null;
    });
    await app.shoot("tax");
    await selectOption(app, "Financial year", 2026);
    await app.waitText("Section 123 (old 80C)");
    await app.waitText("From April 2026 the sections are renumbered");
    const offered = await app.exec(
      `const id = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Financial year').htmlFor;
       return [...document.getElementById(id).options].map((o) => o.text);`,
    );
    assert.ok(offered.includes(fyLabel(2026)) && offered.includes(fyLabel(2025)), `both year labels offered: ${offered}`);
    assert.equal(await app.exec("return document.querySelector(arguments[0]).value", `[aria-label="Amount for PPF · SBI"]`), "");
    await app.shoot("tax-next-act");
    await app.press("Capital gains");
    await app.waitText("Sold in");
    await app.shoot("tax-gains");
    assert.equal(offered[1], fyLabel(fy), "the current year second, after next year");
  });

  test("reports show a year row for each year of a two-year-old deposit; leaving out a class changes the heading", async () => {
    await go(app, "/reports");
    await app.waitText("The numbers");
    const text = await app.waitText("Net worth today");
    for (let y = fyOf(FD_START); y <= fyOf(TODAY); y++) assert.ok(text.includes(fyLabel(y)), `row for ${fyLabel(y)}`);
    await app.shoot("reports");
    await app.click(await app.findX(`//tr[@aria-expanded]//div[normalize-space()=${xq(fyLabel(fyOf(TODAY) - 1))}]`));
    await app.waitText(`By asset class · ${fyLabel(fyOf(TODAY) - 1)}`);
    await app.exec("[...document.querySelectorAll('h2')].find((h) => h.textContent === 'The numbers').scrollIntoView()");
    await app.shoot("reports-years");
    await setSettings(app, { growth_exclude: "real_estate" });
    await reload(app);
    await appShown(app);
    await go(app, "/reports");
    await app.waitText("Net worth counted");
    await app.waitText("Leaving out Real estate.");
  });
});
