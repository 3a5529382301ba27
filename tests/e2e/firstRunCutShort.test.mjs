// A first run stopped on "Save your recovery key", before the key was confirmed: at the next
// start the password takes the person back to that step with a new key, the empty ledger of the
// first try is kept aside, and the family step follows as on any first run.
import assert from "node:assert/strict";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, test } from "node:test";

import { launch, tempHome, until, xq } from "./harness.mjs";

const PASSWORD = "a quiet river at dawn";
const ENTER = "\uE007";
const fieldByLabel = (label) => `//*[@id=string(//label[normalize-space()=${xq(label)}]/@for)]`;

const heading = (app, text) =>
  until(`heading "${text}"`, () => app.exec("return [...document.querySelectorAll('h1,h2')].some((h) => h.textContent.trim() === arguments[0])", text));
const shownKey = (app) => app.exec("return document.querySelector('[data-testid=recovery-key]')?.textContent ?? ''");

let home;
after(() => home?.cleanup());

test("a first run stopped before the recovery key was confirmed starts again at the key step", async () => {
  home = tempHome();
  let app = await launch({ home });
  let firstKey;
  try {
    await heading(app, "Set up your family ledger");
    await app.type(fieldByLabel("Master password"), PASSWORD);
    await app.type(fieldByLabel("Repeat password"), PASSWORD + ENTER);
    await heading(app, "Save your recovery key");
    firstKey = await shownKey(app);
    assert.match(firstKey, /^[0-9A-F]{4}(-[0-9A-F]{4}){7}$/);
  } finally {
    // The window goes before the key is confirmed.
    await app.quit();
  }

  app = await launch({ home });
  try {
    await heading(app, "Welcome back");
    await app.type(fieldByLabel("Master password"), PASSWORD + ENTER);
    await heading(app, "Save your recovery key");
    await app.waitText("Setting up was cut short last time");
    const secondKey = await shownKey(app);
    assert.match(secondKey, /^[0-9A-F]{4}(-[0-9A-F]{4}){7}$/);
    assert.notEqual(secondKey, firstKey, "a new ledger, a new key");
    await app.shoot("first-run-resumed");

    // The first try's empty ledger is kept aside, not lost; a new one stands in its place.
    const aside = readdirSync(join(app.dataDir, "backups")).filter((d) => d.startsWith("locked-ledger-"));
    assert.equal(aside.length, 1);
    assert.ok(existsSync(join(app.dataDir, "backups", aside[0], "brisvale.db")));
    assert.ok(existsSync(join(app.dataDir, "brisvale.db")));

    // The key is confirmed before the family step, and the family opens the ledger.
    assert.equal(await app.exec("return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Continue').disabled"), true);
    await app.click(await app.findX("//label[contains(., 'saved my recovery key')]/input"));
    await app.press("Continue");
    await heading(app, "Who's in the family?");
    await app.type(`//*[@aria-label=${xq("Your name")}]`, "Asha Rao");
    await app.press("Open my ledger");
    await until("the unlocked frame", () =>
      app.exec("return !!document.querySelector('nav[aria-label=Main]') && document.querySelector('main h1')?.textContent === 'Rao Family'"),
    );
    assert.deepEqual(await app.ok("db_query", { sql: "SELECT name FROM members", params: [] }), [{ name: "Asha Rao" }]);

    // The new key is the one that opens this ledger; the same password still does.
    await app.ok("vault_lock");
    assert.equal(await app.error("vault_recover", { recoveryKey: firstKey, newPassword: PASSWORD }), "That recovery key doesn't match this ledger");
    await app.ok("vault_recover", { recoveryKey: secondKey, newPassword: PASSWORD });
  } finally {
    await app.quit();
  }
});
