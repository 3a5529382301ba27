// Work begun on one ledger never writes into another: a backup restored from Settings while a
// price refresh waits on the market.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { launch, tempHome, until } from "./harness.mjs";
import { addShare, createLedger, go, query, unlock } from "./seed.mjs";

const BACKUP_PASSWORD = "the password of the backup";

test("a backup restored while a price refresh waits on the market holds only its own prices", async () => {
  const backupHome = tempHome();
  const home = tempHome();
  const archive = join(backupHome.dir, "family.zip");
  try {
    // The backup: another ledger, whose first share (id 1) is a different company.
    let app = await launch({ home: backupHome });
    try {
      const { members } = await createLedger(app, { password: BACKUP_PASSWORD });
      assert.equal(await addShare(app, { member: members[0].id, name: "Wipro", symbol: "WIPRO.NS", units: 10, price: 480 }), 1);
      await app.ok("backup_local", { dest: archive });
    } finally {
      await app.quit();
    }

    const script = join(home.dir, "dialogs.json");
    writeFileSync(script, JSON.stringify([archive]));
    app = await launch({ home, market: true, env: { BRISVALE_DIALOG_SCRIPT: script } });
    try {
      const market = app.market;
      market.setQuote("INFY.NS", { price: 111.11, prevClose: 110 });
      market.setQuote("WIPRO.NS", { price: 500, prevClose: 495 });
      const { members } = await createLedger(app);
      // The market holds its answer for this ledger's share from here on.
      market.hold((url) => url.pathname.endsWith("/INFY.NS"));
      assert.equal(await addShare(app, { member: members[0].id, name: "Infosys", symbol: "INFY.NS", units: 5, price: 100 }), 1);

      // A refresh of this ledger that asks for its share (the one the unlock began may have
      // started before the share was there).
      await go(app, "/settings");
      await until(
        "the refresh waiting on the market",
        async () => {
          if (market.held.length > 0) return true;
          await app.press("Refresh prices").catch(() => undefined);
          return false;
        },
        60_000,
      );

      await app.press("Restore…");
      await app.press("Restore");
      await app.waitText("Welcome back");
      await unlock(app, BACKUP_PASSWORD);
      assert.deepEqual(await query(app, "SELECT id, name FROM instruments"), [{ id: 1, name: "Wipro" }]);

      // The market answers the refresh that began on the earlier ledger, now that the restored
      // one is open; what it writes from here on is refused.
      market.release();
      await until("the held answer", () => market.answeredHeld > 0);
      // The restored ledger's own refresh: once the earlier run has ended, a refresh is its own.
      await go(app, "/settings");
      await until(
        "the restored ledger's own prices",
        async () => {
          const rows = await query(app, "SELECT close FROM prices WHERE instrument_id = 1 AND close = 500");
          if (rows.length) return true;
          await app.press("Refresh prices").catch(() => undefined);
          return false;
        },
        60_000,
      );

      const prices = await query(app, "SELECT instrument_id, close FROM prices ORDER BY instrument_id, date");
      assert.ok(!prices.some((p) => p.close === 111.11), JSON.stringify(prices));
      assert.ok(prices.every((p) => p.instrument_id === 1 && (p.close === 480 || p.close === 500)), JSON.stringify(prices));
    } finally {
      await app.quit();
    }
  } finally {
    backupHome.cleanup();
    home.cleanup();
  }
});
