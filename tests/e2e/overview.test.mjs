// The unlocked application in the real window: the sidebar, locking, and the Overview
// with seeded ledgers, its price refresh against the fake market and its links.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch, until } from "./harness.mjs";
import { appShown, createLedger, lockNow, unlock } from "./seed.mjs";

const WIDE = { width: 1380, height: 900 };

const sidebarText = (app) => app.exec("return document.querySelector('[data-testid=sidebar-status]')?.innerText ?? ''");
const pickerText = (app) => app.exec("return document.querySelector('[data-testid=member-picker]')?.innerText ?? ''");

describe("the frame of a new ledger", () => {
  let app;
  before(async () => {
    app = await launch({ market: true, size: WIDE });
  });
  after(() => app?.quit());

  test("the sidebar shows the whole family, its size and that nothing is backed up or priced yet", async () => {
    await createLedger(app);
    await until("the member count", async () => (await pickerText(app)).includes("2 members"));
    assert.match(await pickerText(app), /Whole family/);
    const status = await until("the status lines", async () => {
      const t = await sidebarText(app);
      return t.includes("Prices ·") && !t.includes("Prices · …") ? t : null;
    });
    assert.match(status, /Encrypted on this device/);
    assert.match(status, /Backup · never/);
    assert.match(status, /Prices · not fetched/);
  });

  test("Lock now returns to the lock screen and the theme survives the unlock", async () => {
    await app.exec("localStorage.setItem('brisvale.theme', 'dark')");
    await lockNow(app);
    await unlock(app);
    await appShown(app);
    assert.equal(await app.exec("return document.documentElement.classList.contains('dark')"), true);
    await app.exec("localStorage.setItem('brisvale.theme', 'light'); document.documentElement.classList.remove('dark')");
  });
});
