// A new user's first run in the real window, then unlock, recovery and start over.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until, xq } from "./harness.mjs";

const PASSWORD = "a quiet river at dawn";
const ENTER = "\uE007";

// Elements are found by what the user sees: labels, button texts, headings.
const fieldByLabel = (label) => `//*[@id=string(//label[normalize-space()=${xq(label)}]/@for)]`;
const inputByAria = (label) => `//*[@aria-label=${xq(label)}]`;
const button = (text) => `//button[normalize-space()=${xq(text)}]`;

function heading(app, text) {
  return until(`heading "${text}"`, () =>
    app.exec("return [...document.querySelectorAll('h1,h2')].some((h) => h.textContent.trim() === arguments[0])", text),
  );
}

function alertText(app, text) {
  return until(`the message "${text}"`, () =>
    app.exec("return [...document.querySelectorAll('[role=alert]')].some((a) => a.textContent.includes(arguments[0]))", text),
  );
}

async function unlocked(app, family) {
  await until("the unlocked frame", () =>
    app.exec("return document.querySelector('nav[aria-label=Main]') && document.querySelector('main h1')?.textContent === arguments[0]", family),
    60000,
  );
}

async function lockNow(app) {
  await app.press("Lock now");
  await heading(app, "Welcome back");
}

// Paints the current screen in both themes and in the smallest window for the build's artifacts.
async function shoot(app, name) {
  await app.shoot(name);
  await app.exec("document.documentElement.classList.remove('dark')");
}

describe("first run and the lock screen", () => {
  let app;
  let recoveryKey;
  before(async () => {
    app = await launch();
  });
  after(() => app?.quit());

  test("a new user sets a password, saves the recovery key and names two members", async () => {
    await heading(app, "Set up your family ledger");
    await shoot(app, "lock-screen-create");

    await app.type(fieldByLabel("Master password"), "short");
    await app.type(fieldByLabel("Repeat password"), "short" + ENTER);
    await alertText(app, "Use at least 8 characters");

    await app.type(fieldByLabel("Master password"), PASSWORD);
    await app.type(fieldByLabel("Repeat password"), PASSWORD);
    await app.press("Create encrypted ledger");
    await heading(app, "Save your recovery key");
    recoveryKey = await app.exec("return document.querySelector('[data-testid=recovery-key]').textContent");
    assert.match(recoveryKey, /^[0-9A-F]{4}(-[0-9A-F]{4}){7}$/);
    // In the smallest window the key may take two lines, but never splits a group of four.
    await shoot(app, "first-run-recovery-key");
    await app.resizeTo({ width: 1024, height: 680 });
    try {
      // Each group of four as a range of the key's text: a group split over two lines has two boxes.
      const lines = await app.exec(`
        const key = document.querySelector("[data-testid=recovery-key]");
        const nodes = [];
        const walk = document.createTreeWalker(key, NodeFilter.SHOW_TEXT);
        for (let n = walk.nextNode(), at = 0; n; at += n.length, n = walk.nextNode()) nodes.push([n, at]);
        const point = (i) => {
          const [n, at] = nodes.filter(([, at]) => at <= i).pop();
          return [n, i - at];
        };
        return [...key.textContent.matchAll(/[0-9A-F]{4}/g)].map((m) => {
          const range = document.createRange();
          range.setStart(...point(m.index));
          range.setEnd(...point(m.index + 1));
          const first = range.getClientRects()[0];
          range.setStart(...point(m.index + 3));
          range.setEnd(...point(m.index + 4));
          const last = range.getClientRects()[0];
          return [m[0], Math.abs(first.top - last.top) < 1 ? 1 : 2];
        });`);
      for (const [group, rects] of lines) assert.equal(rects, 1, `the group ${group} is on one line`);
    } finally {
      await app.resizeTo({ width: 1380, height: 900 });
    }

    await app.click(await app.findX("//label[contains(., 'saved my recovery key')]/input"));
    await app.press("Continue");
    await heading(app, "Who\u2019s in the family?".replace("\u2019", "'"));

    await app.type(inputByAria("Your name"), "Asha Rao");
    await app.press("Add another person");
    await app.type(inputByAria("Person 2 name"), "Vikram Rao");
    await shoot(app, "first-run-family");
    await app.press("Open my ledger");
    await unlocked(app, "Rao Family");
    await app.screenshot("unlocked.png");

    const members = await app.ok("db_query", {
      sql: "SELECT name, relation, sort FROM members ORDER BY sort",
      params: [],
    });
    assert.deepEqual(members, [
      { name: "Asha Rao", relation: "Self", sort: 0 },
      { name: "Vikram Rao", relation: "Spouse", sort: 1 },
    ]);
    const autolock = await app.ok("db_query", {
      sql: "SELECT value FROM settings WHERE key = ?",
      params: ["autolock_minutes"],
    });
    assert.deepEqual(autolock, [{ value: "10" }]);
  });

  test("a wrong password is refused; the right one unlocks", async () => {
    await lockNow(app);
    await shoot(app, "lock-screen-unlock");
    await app.type(fieldByLabel("Master password"), "not the password" + ENTER);
    await alertText(app, "Wrong password");
    await app.type(fieldByLabel("Master password"), PASSWORD + ENTER);
    await unlocked(app, "Rao Family");
  });

  for (const [form, key] of [
    ["as shown, with hyphens", () => recoveryKey],
    ["in lower case", () => recoveryKey.toLowerCase()],
  ]) {
    test(`the recovery key ${form} resets the password`, async () => {
      await lockNow(app);
      await app.press("Forgot it? Use your recovery key");
      await heading(app, "Reset with recovery key");
      await app.type(fieldByLabel("Recovery key"), key());
      await app.type(fieldByLabel("New password"), "a new long password");
      await app.type(fieldByLabel("Repeat new password"), "a new long password" + ENTER);
      await unlocked(app, "Rao Family");
    });
  }

  test("the new password unlocks after a lock", async () => {
    await lockNow(app);
    await app.type(fieldByLabel("Master password"), "a new long password" + ENTER);
    await unlocked(app, "Rao Family");
  });

  test("starting over needs START OVER and sets the ledger aside", async () => {
    await lockNow(app);
    await app.press("No password or key? Start a new ledger");
    await heading(app, "Start a new ledger");
    const go = await app.findX(button("Set it aside and start new"));
    await app.type(fieldByLabel("Type START OVER to confirm"), "start");
    assert.equal(await app.send("GET", `/element/${go}/enabled`), false);
    await app.type(fieldByLabel("Type START OVER to confirm"), " start over ");
    assert.equal(await app.send("GET", `/element/${go}/enabled`), true);
    await app.click(go);
    await heading(app, "Set up your family ledger");
    const note = await app.exec("return document.querySelector('form code')?.textContent ?? ''");
    assert.match(note, /backups[\\/]locked-ledger-\d{8}-\d{6}$/);
    const status = await app.ok("vault_status");
    assert.deepEqual([status.exists, status.unlocked], [false, false]);
  });
});
