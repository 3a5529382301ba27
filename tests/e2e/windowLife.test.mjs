// The window and its data folder: one program per folder, and a window that outlives its page.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { test } from "node:test";

import { binary, launch, tempHome, until } from "./harness.mjs";
import { alive, descendants } from "./processes.mjs";
import { createLedger, PASSWORD, query } from "./seed.mjs";

// Every file of the data folder but the web view's own storage, with its size and time.
function snapshot(dir) {
  const out = {};
  const walk = (d) => {
    for (const name of readdirSync(d)) {
      const p = join(d, name);
      const rel = relative(dir, p);
      // The web view's storage, and the ledger the first program itself keeps writing.
      if (rel === "webview" || rel.startsWith("brisvale.db")) continue;
      const st = statSync(p);
      if (st.isDirectory()) walk(p);
      out[rel] = `${st.size}@${st.mtimeMs}`;
    }
  };
  walk(dir);
  return out;
}

test("a second start on a data folder in use, during a restore, exits and leaves the first untouched", async () => {
  const home = tempHome();
  const app = await launch({ home });
  try {
    const { members } = await createLedger(app);
    // What the first program's restore has under way: its staging folder, older than the second
    // start, as a restore's unpacking leaves it.
    const staging = join(app.dataDir, "backups", "staging-0b7c5c7e-6a0e-4f0e-9d5c-1f6f0b6f7a11");
    mkdirSync(join(staging, "docs"), { recursive: true });
    writeFileSync(join(staging, "brisvale.db"), "staged");
    const past = new Date(Date.now() - 3600_000);
    utimesSync(staging, past, past);
    const [program] = descendants(app.driverPid, "brisvale");
    assert.ok(program, "the first program's process");
    const before = snapshot(app.dataDir);

    const second = spawnSync(binary, [], {
      env: { ...process.env, XDG_DATA_HOME: join(home.dir, "data") },
      encoding: "utf8",
      timeout: 60_000,
    });
    assert.equal(second.status, 0, second.stderr);
    assert.match(second.stderr, /already running on this data folder; its window was brought forward/);

    assert.deepEqual(snapshot(app.dataDir), before);
    assert.equal(readFileSync(join(staging, "brisvale.db"), "utf8"), "staged");
    // Called forward, the first program lives on and its ledger still answers.
    assert.ok(alive(program));
    assert.equal((await app.ok("vault_status")).unlocked, true);
    assert.equal((await query(app, "SELECT count(*) AS n FROM members"))[0].n, members.length);
  } finally {
    await app.quit();
    home.cleanup();
  }
});

test("the page's process killed while replies are pending: the window lives and the page comes back", async () => {
  const app = await launch({ market: true });
  try {
    await createLedger(app);
    // The refresh the unlock began has finished: from here on the market hears only a new page.
    await until("the unlock's price refresh", async () => (await query(app, "SELECT value FROM settings WHERE key = 'prices_updated_at'")).length > 0, 60_000);
    const [program] = descendants(app.driverPid, "brisvale");
    const [page] = descendants(program, "WebKitWebProc");
    assert.ok(program && page, "the program and its page's process");
    const keyFile = join(app.dataDir, "brisvale.json");
    const keyBefore = readFileSync(keyFile, "utf8");
    // Replies still to come when the page goes: a password change (two key derivations) and a
    // few queries behind it.
    await app.exec(`
      const ipc = window.__BRISVALE_IPC__;
      ipc.invoke("vault_change_password", { oldPassword: arguments[0], newPassword: arguments[0] + " again" });
      for (let i = 0; i < 20; i++) ipc.invoke("db_query", { sql: "SELECT * FROM members", params: [] });`, PASSWORD);
    const asked = app.market.requests.length;
    process.kill(page, "SIGKILL");

    // WebDriver loses its page with the process; the program is watched from outside instead.
    // The page comes back in a new process, and, the vault being open, as the application,
    // whose price refresh asks the market again through the bridge.
    await until(
      "the page loaded again in a new process",
      () => descendants(program, "WebKitWebProc").some((pid) => pid !== page) && app.market.requests.length > asked,
      90_000,
    );
    assert.ok(alive(program));
    // The password change ran to its end after its page was gone; its reply went nowhere.
    await until("the password change", () => readFileSync(keyFile, "utf8") !== keyBefore, 60_000);
    assert.ok(alive(program));
  } finally {
    await app.quit();
  }
});
