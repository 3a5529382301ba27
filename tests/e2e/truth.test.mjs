// Figures that tell the whole truth in the real window: interest and gain amounts on the
// fixed-income tables, a foreign bank account without an exchange rate, one saved-from-income
// for a year on Cash flow and Reports, a bounced instalment in a statement that becomes no sale,
// a file that is no PDF, and a locked ledger opened with no network that keeps its market strip.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { makePdf } from "../../frontend/scripts/statement-pdfs.mjs";
import { iso, shift } from "./forms.mjs";
import { launch, until, xq } from "./harness.mjs";
import { addAsset, addShare, appShown, createLedger, go, insert, lockNow, query, reload, unlock } from "./seed.mjs";

const SIZE = { width: 1600, height: 1000 };
const TODAY = iso(new Date());
const pad = (n) => String(n).padStart(2, "0");
const fyOf = (date) => (date.slice(5) < "04-01" ? Number(date.slice(0, 4)) - 1 : Number(date.slice(0, 4)));
const fyLabel = (y) => `FY ${y}-${pad((y + 1) % 100)}`;
const dialog = (title) => `//*[@role='dialog'][.//h2[starts-with(normalize-space(), ${xq(title)})]]`;

// A fund's statement in which the May instalment bounced and was reversed a week later.
const BOUNCED_CAS = [
  "Consolidated Account Statement",
  "01-Apr-2024 To 31-Mar-2025",
  "Email Id: asha@example.in",
  "ASHA RAO",
  "Folio No: 5551234 PAN: ABCPR1234K KYC: OK",
  "Gamma Flexi Cap Fund - Direct Growth - ISIN: INF179K01BB8 Registrar : CAMS",
  "Opening Unit Balance: 0.000",
  "05-Apr-2024 Systematic Investment Purchase 5,000.00 98.039 51.00 98.039",
  "05-May-2024 Systematic Investment Purchase 5,000.00 96.154 52.00 194.193",
  "12-May-2024 *** Reversal *** Systematic Investment Purchase (5,000.00) (96.154) 52.00 98.039",
  "Closing Unit Balance: 98.039 NAV on 31-Mar-2025: INR 55.00 Cost Value: 5,000.00 Market Value on 31-Mar-2025: INR 5,392.15",
];

describe("screens that tell the whole truth", () => {
  let app;
  let dir;
  let members;
  const ids = {};
  const files = {};
  const text = (css) => app.exec("return document.querySelector(arguments[0])?.innerText ?? ''", css);

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "brisvale-truth-"));
    files.cas = join(dir, "cas_bounced.pdf");
    writeFileSync(files.cas, makePdf(BOUNCED_CAS));
    files.notPdf = join(dir, "statement.pdf");
    writeFileSync(files.notPdf, "Folio, units, value\nthis is a text file named .pdf\n");

    app = await launch({ market: true, size: SIZE });
    ({ members } = await createLedger(app));
    const [asha, vikram] = members.map((m) => m.id);
    ids.fd = await addAsset(app, {
      member: asha,
      type: "fd",
      name: "HDFC FD 2027",
      institution: "HDFC Bank",
      data: { principal: 100000, rate: 7, start: shift({ months: -6 }), maturity: shift({ months: 6 }), compounding: "quarterly", tds_from: "none" },
    });
    await addAsset(app, {
      member: vikram,
      type: "fd",
      name: "SBI FD 2027",
      institution: "State Bank of India",
      data: { principal: 50000, rate: 6.5, start: shift({ months: -3 }), maturity: shift({ months: 9 }), compounding: "quarterly", tds_from: "none" },
    });
    ids.epf = await addAsset(app, { member: vikram, type: "epf", name: "EPF · Infosys", data: { balance: 120000, contributed: 100000, as_of: shift({ days: -20 }) } });
    await addAsset(app, { member: asha, type: "epf", name: "EPF · Wipro", data: { balance: 45000, contributed: 50000, as_of: shift({ days: -20 }) } });
    [ids.sgd] = await insert(app, "assets", [
      { member_id: asha, type: "savings", name: "DBS Singapore", institution: "DBS Bank", currency: "SGD", data: { balance: 10000, as_of: shift({ days: -2 }) } },
    ]);
    // A salary since two years ago, monthly purchases of a share and a sale this year.
    await insert(app, "income", [{ member_id: asha, kind: "salary", name: "Salary", amount: 150000, frequency: "monthly", start: `${Number(TODAY.slice(0, 4)) - 2}-01-01`, data: "{}" }]);
    app.market.setQuote("EXAMPLE.NS", { price: 1500, prevClose: 1490 });
    ids.share = await addShare(app, { member: asha, name: "Example Industries", symbol: "EXAMPLE.NS", units: 100, price: 1500, buyPrice: 1000, date: shift({ years: -1, months: -2 }) });
    const buys = [-4, -3, -2].map((m) => ({ instrument_id: ids.share, member_id: asha, date: shift({ months: m }), type: "buy", units: 10, price: 1400, amount_minor: 1400000, source: "manual" }));
    const saleDay = shift({ days: -3 }) >= `${fyOf(TODAY)}-04-01` ? shift({ days: -3 }) : TODAY;
    await insert(app, "transactions", [...buys, { instrument_id: ids.share, member_id: asha, date: saleDay, type: "sell", units: -60, price: 1450, amount_minor: -8700000, source: "manual" }]);
    await reload(app);
    await appShown(app);
  });
  after(async () => {
    await app?.quit();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test("the fixed-income tables show the interest and gain amounts, totals included", async () => {
    await go(app, "/fixed");
    await app.waitText("HDFC FD 2027");
    await app.waitText("EPF · Infosys");
    for (const block of ["#fixed-fd", "#fixed-epf"]) {
      const cells = await app.exec("return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)", `${block} .up, ${block} .dn`);
      // Two rows and their total.
      assert.equal(cells.length, 3, `${block}: ${JSON.stringify(cells)} in ${await text(block)}`);
      for (const c of cells) assert.match(c, /^₹[\d,]+$/, `${block}: ${JSON.stringify(cells)}`);
    }
    // One account up, one down: the total carries both signs.
    const epf = await app.exec("return [...document.querySelectorAll('#fixed-epf .up, #fixed-epf .dn')].map((e) => [e.className.includes('dn') ? -1 : 1, e.textContent])");
    const amount = ([sign, t]) => sign * Number(t.replace(/[₹,]/g, ""));
    assert.ok(Math.abs(amount(epf[2]) - amount(epf[0]) - amount(epf[1])) <= 1, JSON.stringify(epf));
    assert.deepEqual(epf.map(([sign]) => sign).sort(), [-1, 1, 1], JSON.stringify(epf));
    await app.shoot("truth-fixed");
  });

  test("a Singapore dollar account without a rate shows dollars and says its rupee value is missing", async () => {
    await go(app, `/fixed/${ids.sgd}`);
    const body = await app.waitText("No SGD exchange rate yet, so this bank account's value in rupees is missing and is left out of your totals.");
    assert.doesNotMatch(body, /Value today\s*₹0/i);
    assert.match(body, /Balance\s*S\$10,000/i);
    assert.match(body, /Balance \(SGD\)\s*S\$10,000/);
    await app.shoot("truth-foreign");
    await app.press("Edit");
    await app.findX(dialog("Edit"));
    const footer = await app.waitText("Value today ≈");
    assert.match(footer, /Value today ≈ S\$10,000/);
    await app.press("Cancel");
    await go(app, "/fixed");
    const savings = await app.waitText("No SGD rate: value missing");
    assert.match(savings, /No exchange rate yet for SGD/);
  });

  test("Cash flow and Reports show one saved-from-income for the year", async () => {
    await go(app, "/cashflow");
    await app.waitText("Where the income went", 30000);
    const onCashFlow = await until("the year's saved-from-income", () =>
      app.exec(
        `const label = [...document.querySelectorAll('div')].find((d) => d.textContent === 'Saved from income' && !d.children.length);
         return label?.closest('div.flex')?.querySelector('.num')?.textContent ?? null;`,
      ),
    );
    assert.match(onCashFlow, /^−?₹/);
    await app.exec("[...document.querySelectorAll('h3')].find((h) => h.textContent === 'Where the income went')?.scrollIntoView()");
    await app.shoot("truth-cashflow-year");
    await go(app, "/reports");
    await app.waitText("Net worth today", 30000);
    await app.click(await app.findX(`//tr[@aria-expanded]//div[normalize-space()=${xq(fyLabel(fyOf(TODAY)))}]`));
    const onReports = await until("the report's saved-from-income", () =>
      app.exec("return [...document.querySelectorAll('span')].find((s) => s.textContent.startsWith('Saved from income '))?.textContent ?? null"),
    );
    assert.ok(onReports.startsWith(`Saved from income ${onCashFlow}`), `${onReports} against ${onCashFlow}`);
    await app.shoot("truth-reports-year");
  });

  test("a bounced instalment and its reversal are imported as neither, so no sale shows anywhere", async () => {
    const choose = async (path) => {
      const input = await app.find("input[type=file][data-testid=statement-file]");
      await app.send("POST", `/element/${input}/value`, { text: path });
    };
    await go(app, "/import");
    await app.waitText("Choose or drop a statement");
    await choose(files.notPdf);
    await app.waitText("This file isn't a readable statement PDF. Choose the statement PDF as you downloaded it");
    assert.doesNotMatch(await app.bodyText(), /Invalid PDF structure/);
    await app.shoot("truth-import-not-pdf");

    await choose(files.cas);
    await app.waitText("Import 1 holding");
    const review = await app.bodyText();
    assert.doesNotMatch(review, /add up to/);
    // The count's wording may say "holding" or "holdings".
    await app.click(await app.findX("//button[starts-with(normalize-space(), 'Import 1 holding')]"));
    await app.waitText("Imported 1 holding", 60000);
    const rows = await query(
      app,
      "SELECT t.type, t.units, t.amount_minor FROM transactions t JOIN instruments i ON i.id = t.instrument_id WHERE i.isin = 'INF179K01BB8' ORDER BY t.date",
    );
    assert.deepEqual(
      rows.map((r) => r.type),
      ["sip"],
    );
    assert.equal(rows.reduce((s, r) => s + r.units, 0), 98.039);
    assert.equal((await query(app, "SELECT count(*) AS n FROM transactions WHERE type = 'sell' AND source = 'cas'"))[0].n, 0);
    const [fund] = await query(app, "SELECT DISTINCT t.instrument_id AS id, t.member_id AS m FROM transactions t JOIN instruments i ON i.id = t.instrument_id WHERE i.isin = 'INF179K01BB8'");
    await go(app, `/investments/${fund.id}-${fund.m}`);
    const page = await app.waitText("Gamma Flexi Cap", 30000);
    assert.doesNotMatch(page, /Reversal|Redemption/);
    await app.shoot("truth-cas-reversal");
  });

  test("unlocking with no network keeps the market strip and says in words that prices could not be refreshed", async () => {
    await go(app, "/");
    await until("the market strip", () => app.exec("return !!document.querySelector('[data-testid=markets-strip]')"), 30000);
    const failedBefore = (await query(app, "SELECT value FROM settings WHERE key = 'prices_refresh_failed'"))[0]?.value ?? null;
    const stripBefore = JSON.parse((await query(app, "SELECT value FROM settings WHERE key = 'market_indicators'"))[0].value);
    await lockNow(app);
    await app.market.kill();
    try {
      await unlock(app);
      // The refresh at unlock has run once its failure is on record.
      await until(
        "the failed refresh at unlock",
        async () => {
          const v = (await query(app, "SELECT value FROM settings WHERE key = 'prices_refresh_failed'"))[0]?.value ?? null;
          return v !== failedBefore && JSON.parse(v).sources > 0;
        },
        60000,
      );
      const stripAfter = JSON.parse((await query(app, "SELECT value FROM settings WHERE key = 'market_indicators'"))[0].value);
      assert.deepEqual(stripAfter.quotes, stripBefore.quotes);
      await go(app, "/fixed");
      await go(app, "/");
      await until("the Overview", () => app.exec("return !!document.querySelector('[data-overview=ready]')"), 30000);
      const strip = await until("the kept strip", () => app.exec("return document.querySelector('[data-testid=markets-strip]')?.innerText ?? null"));
      assert.match(strip, /24,150\.50/);
      await app.shoot("truth-offline-strip");

      await app.press("Refresh prices");
      const alert = await until("the error toast", () => app.exec("return document.querySelector('[role=alert]')?.innerText ?? null"), 60000);
      assert.match(alert, /^Prices couldn.t be refreshed: .*didn.t answer\. Prices were last updated /);
      assert.doesNotMatch(alert, /https?:|127\.0\.0\.1|error sending request/);
      await app.click(await app.findX("//*[@role='alert']//summary[normalize-space()='Details']"));
      const detail = await app.exec("return document.querySelector('[role=alert] details')?.innerText ?? ''");
      assert.match(detail, /Share prices: No connection could be made, or it took too long to answer\./);
      assert.doesNotMatch(detail, /https?:|127\.0\.0\.1|Quotes|error sending request/);
      await app.shoot("truth-offline-toast");
    } finally {
      await app.market.revive();
    }
  });
});
