// On the generated large ledger, a screen that works from the growth tracks (Cash flow's "Today")
// and one that works from the portfolio model (the Overview's net worth, its holdings and its
// returns by asset class) show the same value for today.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until } from "./harness.mjs";
import { loadLargeLedger } from "./largeLedger.mjs";
import { appShown, createLedger, go, reload } from "./seed.mjs";

const squeeze = (s) => (s ?? "").replace(/\s+/g, "");

/** The figure under a small heading that starts with the given text, in the first card that has one. */
const figureUnder = (app, heading) =>
  app.exec(
    `const label = [...document.querySelectorAll('div')].find((d) => d.children.length === 0 && d.textContent.startsWith(arguments[0]));
     return label && label.nextElementSibling ? label.nextElementSibling.textContent : null;`,
    heading,
  );

/** The rows of a bar list card: label and sub text, by the card's heading. */
const cardText = (app, title) =>
  app.exec(
    `const card = [...document.querySelectorAll('section')].find((s) => s.querySelector('h2')?.textContent === arguments[0]);
     return card ? card.textContent : null;`,
    title,
  );

describe("today's figures on a large ledger", () => {
  let app;
  before(async () => {
    app = await launch({ size: { width: 1380, height: 900 } });
    await createLedger(app, { people: [] });
    await loadLargeLedger(app);
    await reload(app);
    await appShown(app, 120_000);
  });
  after(() => app?.quit());

  test("Cash flow's net worth today is the Overview's", async () => {
    await go(app, "/");
    const overview = await until(
      "the Overview's net worth",
      async () => {
        const t = await app.exec("return document.querySelector('[data-testid=net-worth-figure]')?.textContent ?? ''");
        return /\d/.test(t) ? t : null;
      },
      120_000,
    );
    await go(app, "/cashflow");
    const today = await until("Cash flow's net worth today", () => figureUnder(app, "Today · "), 120_000);
    assert.equal(squeeze(today), squeeze(overview));
  });

  test("a class's value today in Returns by asset class is its value in Where it sits", async () => {
    await go(app, "/");
    const returns = await until("Returns by asset class", () => cardText(app, "Returns by asset class"), 120_000);
    // Every fund and share of this ledger has money, so each class's returns figure covers the whole class.
    const where = await until("Where it sits", () => cardText(app, "Where it sits"), 120_000);
    const equity = /Equity funds[^₹]*?(₹[\d.,]+ ?(?:Cr|L|K)?) today/.exec(returns);
    assert.ok(equity, `no equity funds row in: ${returns}`);
    assert.ok(squeeze(where).includes(squeeze(equity[1])), `${equity[1]} not in: ${where}`);
  });
});
