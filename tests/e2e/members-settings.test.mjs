// The settings page in the real window: the family name, a backup file through the dialog
// script, and the password and new-ledger dialogs refusing what they must.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { launch, until, xq } from "./harness.mjs";
import { createLedger, go, query } from "./seed.mjs";

const work = mkdtempSync(join(tmpdir(), "brisvale-settings-"));
const backup = join(work, "family backup.zip");
const script = join(work, "dialogs.json");
writeFileSync(script, JSON.stringify([backup]));

const field = (label) => `//*[@id=string(//label[normalize-space()=${xq(label)}]/@for)]`;
const inDialog = (title, xpath) => `//*[@role='dialog'][.//h2[normalize-space()=${xq(title)}]]${xpath}`;

describe("settings", () => {
  let app;

  before(async () => {
    app = await launch({ env: { BRISVALE_DIALOG_SCRIPT: script } });
    await createLedger(app);
    await go(app, "/settings");
    await app.waitText("Prices, backups, security, and how dates and rates are worked out.");
  });
  after(async () => {
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  test("clearing the family name removes it and the default title shows", async () => {
    await app.type(field("Family name"), "");
    await app.click(await app.findX(field("Refresh every (minutes)")));
    await until("the family name removed", async () => {
      const [row] = await query(app, "SELECT value FROM settings WHERE key = 'family_name'");
      return row && row.value === null;
    });
    await app.shoot("settings");
    await go(app, "/");
    await until("the Overview titled with the default", () =>
      app.exec("return [...document.querySelectorAll('h1')].some((h) => h.textContent.trim() === 'Our family')"),
    );
    await go(app, "/vault?tab=emergency");
    await app.waitText("Our family · net worth");
    await go(app, "/settings");
    await app.waitText("Prices, backups, security");
  });

  test("a backup file is saved where the dialog says", async () => {
    await app.press("Save backup…");
    await app.waitText("Backup saved (");
    assert.ok(existsSync(backup));
    assert.equal(readFileSync(backup).subarray(0, 2).toString(), "PK");
    // The toast sits over the lower right of the page until it goes.
    await until("the toast gone", async () => !(await app.bodyText()).includes("Backup saved ("), 10000);
  });

  test("mismatched new passwords are refused before the vault is asked", async () => {
    await app.press("Change master password");
    const title = "Change master password";
    await app.type(field("Current password"), "a quiet river at dawn");
    await app.type(field("New password"), "a brand new password");
    await app.type(field("Repeat new password"), "a brand new passw0rd");
    await app.click(await app.findX(inDialog(title, "//button[normalize-space()='Change']")));
    await app.waitText("New passwords don't match");
    await app.shoot("settings-password");
    await app.click(await app.findX(inDialog(title, "//button[normalize-space()='Cancel']")));
  });

  test("a new ledger is not started without the current password", async () => {
    await app.press("Start a new ledger…");
    const title = "Start a new ledger?";
    await app.click(await app.findX(inDialog(title, "//input[@type='checkbox']")));
    await app.click(await app.findX(inDialog(title, "//button[normalize-space()='Back up and start fresh']")));
    await app.waitText("Enter your current master password");
    await app.shoot("settings-start-over");
    const status = await app.ok("vault_status");
    assert.equal(status.unlocked, true);
    await app.click(await app.findX(inDialog(title, "//button[normalize-space()='Cancel']")));
  });
});
