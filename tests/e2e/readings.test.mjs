// How figures and words read in the smallest window (1024 × 680) and at their edges: a cash-flow
// year with nothing in it, a document of a few kilobytes, the tax planner's Act line, the largest
// holdings' returns, a gain that rounds to nothing, the growth axis of a family with no losses,
// the loan chart's years, the market strip's date, and the owners a PPF can have.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { dialog } from "./forms.mjs";
import { launch, until, xq } from "./harness.mjs";
import { addAsset, addShare, createLedger, go, insert, reload } from "./seed.mjs";

const WIDE = { width: 1380, height: 900 };
const SMALL = { width: 1024, height: 680 };
const DOC_BYTES = 4608;

async function sized(app, size) {
  await app.resizeTo(size);
}

describe("readings at the smallest window and at the edges of figures", () => {
  let app;
  let members;
  let loanId;
  let propertyId;
  before(async () => {
    app = await launch({ market: true, size: WIDE });
    ({ members } = await createLedger(app));
  });
  after(async () => {
    await app?.resizeTo(WIDE).catch(() => {});
    await app?.quit();
  });

  test("an empty year of cash flow shows the chart's empty state, not an axis of ₹0", async () => {
    await go(app, "/cashflow");
    await app.waitText("Month by month");
    await app.shoot("readings-cashflow-empty");
    const body = await app.bodyText();
    assert.match(body, /Month-by-month changes appear once there is some history\./);
    const zeros = await app.exec(
      "return [...document.querySelectorAll('svg[aria-label=\"Net worth change by month\"] text')].filter((t) => /₹0\\b/.test(t.textContent)).length",
    );
    assert.equal(zeros, 0);
  });

  test("a document of 4.5 KB says so, and its actions stay in view in the smallest window", async () => {
    const file = join(app.home.dir, "Passport scan with a long file name of the family 2026.pdf");
    writeFileSync(file, Buffer.alloc(DOC_BYTES, 32));
    const stored = await app.ok("doc_store", { path: file });
    await insert(app, "documents", [
      { member_id: members[0].id, category: "Identity", title: "Passport", file_name: stored.file_name, mime: stored.mime, size: stored.size, blob_id: stored.blob_id },
    ]);
    await reload(app);
    await go(app, "/vault");
    await app.waitText("Passport");
    await app.shoot("readings-vault");
    assert.match(await app.bodyText(), /\b4\.5 KB\b/);
    await sized(app, SMALL);
    try {
      const outside = await app.exec(`
        const row = [...document.querySelectorAll("table.ledger tbody tr")].find((r) => r.textContent.includes("Passport"));
        const box = row.closest(".overflow-x-auto").getBoundingClientRect();
        return [...row.querySelectorAll("button")]
          .filter((b) => { const r = b.getBoundingClientRect(); return r.right > box.right + 0.5 || r.left < box.left - 0.5; })
          .map((b) => b.textContent);`);
      assert.deepEqual(outside, []);
    } finally {
      await sized(app, WIDE);
    }
  });

  test("the tax planner's Act line can be read whole in the smallest window", async () => {
    await go(app, "/tax");
    await app.waitText("falls under the");
    await app.shoot("readings-tax");
    await sized(app, SMALL);
    try {
      const cut = await app.exec(`
        const p = [...document.querySelectorAll("main p")].find((e) => e.textContent.includes("falls under the"));
        return [...p.querySelectorAll("*")].concat(p).filter((e) => e.scrollWidth > e.clientWidth + 1).map((e) => e.textContent);`);
      assert.deepEqual(cut, []);
    } finally {
      await sized(app, WIDE);
    }
  });

  test("the Overview: whole returns on the largest holdings, a growth axis from zero, the strip's date", async () => {
    const [asha, vikram] = members;
    // A purchase whose cost was rounded to the paisa: its gain is less than a rupee below zero.
    await addShare(app, { member: asha.id, name: "Rounding Industries", symbol: "ROUNDING.NS", units: 3, price: 33.335, date: "2025-04-15" });
    await addShare(app, { member: asha.id, name: "Example Industries", symbol: "EXAMPLE.NS", units: 2000, price: 1500, buyPrice: 1000, date: "2021-06-10" });
    await addShare(app, { member: vikram.id, name: "Another Company Limited", symbol: "ANOTHER.NS", units: 1000, price: 2400, buyPrice: 1800, date: "2022-08-01" });
    app.market.setQuote("EXAMPLE.NS", { price: 1500, prevClose: 1490 });
    app.market.setQuote("ANOTHER.NS", { price: 2400, prevClose: 2410 });
    app.market.setQuote("ROUNDING.NS", { price: 33.335, prevClose: 33.335 });
    propertyId = await addAsset(app, {
      member: asha.id,
      type: "real_estate",
      name: "Whitefield flat",
      data: { purchase_price: 6000000, purchase_date: "2019-05-10", current_value: 9500000, valued_on: "2025-03-31" },
    });
    await addAsset(app, { member: vikram.id, type: "fd", name: "50100123456789", institution: "State Bank of India", data: { principal: 500000, rate: 7, start: "2024-04-01", maturity: "2029-04-01", compounding: "quarterly", payout: "cumulative" } });
    loanId = await addAsset(app, { member: asha.id, type: "loan", name: "Home loan", institution: "SBI", data: { kind: "home", principal: 4000000, rate: 8.5, start: "2019-06-10", months: 240 } });
    await reload(app);
    await go(app, "/");
    await until("the Overview", () => app.exec("return !!document.querySelector('[data-overview=ready]')"), 30000);
    await app.waitText("Largest holdings");
    await until("the markets strip", () => app.exec("return !!document.querySelector('[data-testid=markets-strip]')"), 30000);
    await app.shoot("readings-overview");
    await app.exec("document.querySelector('#main')?.scrollTo(0, 1e6)");
    await app.shoot("readings-overview-end");
    await app.exec("document.querySelector('#main')?.scrollTo(0, 0)");

    const card = (title) =>
      `[...document.querySelectorAll("section")].find((s) => s.querySelector("h2")?.textContent === ${JSON.stringify(title)})`;
    await app.exec(`${card("Largest holdings")}.scrollIntoView({ block: "center", behavior: "instant" })`);
    await app.shoot("readings-largest-holdings");
    await sized(app, SMALL);
    try {
      await app.exec(`${card("Largest holdings")}.scrollIntoView({ block: "center", behavior: "instant" })`);
      await app.screenshot("readings-largest-holdings-1024-dark.png");
      const cut = await app.exec(
        `return [...${card("Largest holdings")}.querySelectorAll("button span")].filter((s) => /a year/.test(s.textContent) && s.scrollWidth > s.clientWidth + 1).map((s) => s.textContent);`,
      );
      assert.deepEqual(cut, []);
    } finally {
      await sized(app, WIDE);
    }

    // No axis below zero when nothing was lost.
    const growthTicks = await app.exec(`return [...${card("Growth by year")}.querySelectorAll("svg text")].map((t) => t.textContent);`);
    assert.ok(!growthTicks.some((t) => t.startsWith("\u2212")), growthTicks.join(" | "));

    // The strip says how old its prices are without a pointer over it.
    const strip = await app.exec("return document.querySelector('[data-testid=markets-strip]').innerText");
    assert.match(strip, /Close or last price on \d{1,2} [A-Z][a-z]{2}/);
  });

  test("a gain that rounds to nothing reads as nothing: no arrow, no sign, no red", async () => {
    await go(app, "/investments");
    await app.waitText("Rounding Industries");
    await app.exec(
      `[...document.querySelectorAll("tr")].find((r) => r.textContent.includes("Rounding Industries")).scrollIntoView({ block: "center", behavior: "instant" })`,
    );
    await app.shoot("readings-zero-gain");
    const signedZeros = await app.exec(
      "return [...document.querySelectorAll('.up, .dn')].filter((e) => !/[1-9]/.test(e.textContent)).map((e) => e.className + ': ' + e.textContent)",
    );
    assert.deepEqual(signedZeros, []);
  });

  test("the loan chart writes its years at even steps", async () => {
    await go(app, `/loans/${loanId}`);
    await app.waitText("EMI schedule");
    await app.shoot("readings-loan");
    const xs = await until("the balance chart's years", async () => {
      const found = await app.exec(`
        const svg = [...document.querySelectorAll("svg")].find((s) => [...s.querySelectorAll("text")].some((t) => t.textContent === "Today"));
        return svg ? [...svg.querySelectorAll("text")].filter((t) => /^\\d{4}$/.test(t.textContent)).map((t) => [t.textContent, Number(t.getAttribute("x"))]) : null;`);
      return found && found.length >= 3 ? found : null;
    });
    const years = xs.map(([y]) => Number(y));
    const steps = years.slice(1).map((y, i) => y - years[i]);
    assert.ok(steps.every((s) => s === steps[0]), `years ${years.join(", ")}`);
    const gaps = xs.slice(1).map(([, x], i) => x - xs[i][1]);
    assert.ok(gaps.every((g) => Math.abs(g - gaps[0]) < 1), `gaps ${gaps.join(", ")}`);
  });

  test("the property page edits its details with the word the loan page uses", async () => {
    await go(app, `/property/${propertyId}`);
    await app.waitText("Whitefield flat");
    await app.shoot("readings-property");
    await app.press("Edit");
    await app.findX(dialog("Edit Whitefield flat"));
    await app.exec("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))");
  });

  test("a PPF belongs to one member: the editor offers no joint owner", async () => {
    await go(app, "/fixed");
    await app.waitText("Fixed deposits");
    await app.press("Add holding");
    await app.click(await app.findX(`//button[.//div[normalize-space()=${xq("Public Provident Fund")}]]`));
    const editor = dialog("Add PPF account");
    await app.findX(editor);
    await app.shoot("readings-ppf-owner");
    const owners = await app.exec(
      `const label = [...document.querySelectorAll("[role=dialog] label")].find((l) => l.textContent.trim() === "Belongs to");
       return [...document.getElementById(label.htmlFor).options].map((o) => o.textContent);`,
    );
    assert.deepEqual(owners, members.map((m) => m.name));
  });
});
