import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until } from "./harness.mjs";

describe("the window", () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(() => app?.quit());

  test("opens the embedded page under its title", async () => {
    assert.equal(await app.title(), "Brisvale");
    assert.match(await app.url(), /^brisvale:\/\/app\/index\.html/);
    // Let the page render and paint before the picture kept for CI.
    await app.execAsync(`const done = arguments[0];
      const painted = () => requestAnimationFrame(() => requestAnimationFrame(() => done()));
      const wait = () => document.getElementById("root")?.childElementCount ? painted() : setTimeout(wait, 50);
      wait();`);
    await app.screenshot("window.png");
  });

  test("opens at 1380 x 900 and cannot shrink below 1024 x 680", async () => {
    const size = () => app.exec("return [window.innerWidth, window.innerHeight]");
    assert.deepEqual(await size(), [1380, 900]);
    await app.setWindowRect({ width: 600, height: 400 });
    const [w, h] = await size();
    assert.ok(w >= 1024 && h >= 680, `the page shrank to ${w} x ${h}`);
    await app.setWindowRect({ width: 1380, height: 900 });
  });

  test("shows alert and confirm as dialogs of the window", async () => {
    await app.exec("setTimeout(() => alert('Term 3 corrected'), 0)");
    await until("the alert", () => app.alertText().catch(() => null));
    assert.equal(await app.alertText(), "Term 3 corrected");
    await app.acceptAlert();
    await app.exec("setTimeout(() => { window.__answer = confirm('Delete this deposit?'); }, 0)");
    await until("the confirm", () => app.alertText().catch(() => null));
    await app.dismissAlert();
    await until("the answer", () => app.exec("return window.__answer !== undefined"));
    assert.equal(await app.exec("return window.__answer"), false);
  });

  test("serves the page's files and refuses anything else", async () => {
    const assets = await app.exec(
      "return [...document.querySelectorAll('script[src], link[href]')].map((e) => e.src || e.href)",
    );
    assert.ok(assets.length > 0);
    for (const url of assets) assert.match(url, /^brisvale:\/\/app\//);
    // Pages loaded by the page itself must come from our origin too; a missing file is a failure.
    const loaded = await app.execAsync(`const done = arguments[0];
      const img = new Image();
      img.onload = () => done("loaded"); img.onerror = () => done("error");
      img.src = "brisvale://app/assets/missing.png";`);
    assert.equal(loaded, "error");
  });
});
