// A restore that a crash cuts short between two of its renames, then the next start: the lock
// screen says the restore was finished, which password opens the ledger now and where the
// earlier ledger was kept, and both are as it says.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

import { launch, tempHome, until, xq } from "./harness.mjs";
import { appShown, query } from "./seed.mjs";

const HOME_PASSWORD = "our own kitchen table";
const BACKUP_PASSWORD = "the password of the backup";
const ENTER = "\uE007";

const masterPassword = `//*[@id=string(//label[normalize-space()=${xq("Master password")}]/@for)]`;

async function ledger(app, password, member) {
  await app.ok("vault_create", { password });
  await app.ok("db_execute", { sql: "INSERT INTO members(name) VALUES (?)", params: [member] });
}

let homes = [];
after(() => homes.forEach((h) => h.cleanup()));

test("a restore killed between two renames is finished at the next start, and the lock screen says how to open it", async () => {
  const backupHome = tempHome();
  const home = tempHome();
  homes = [backupHome, home];

  // The backup: another ledger, with a password of its own.
  const archive = join(backupHome.dir, "family.zip");
  let app = await launch({ home: backupHome });
  try {
    await ledger(app, BACKUP_PASSWORD, "Kiran");
    await app.ok("backup_local", { dest: archive });
  } finally {
    await app.quit();
  }

  // This computer's ledger, with a document.
  app = await launch({ home });
  try {
    await ledger(app, HOME_PASSWORD, "Asha");
    writeFileSync(join(home.dir, "deed.pdf"), "deed");
    await app.ok("doc_store", { path: join(home.dir, "deed.pdf") });
    await app.ok("vault_lock");
  } finally {
    await app.quit();
  }
  const dataDir = app.dataDir;
  const keyFile = readFileSync(join(dataDir, "brisvale.json"));

  // The restore from the lock screen, killed after the earlier ledger went aside (database,
  // key file, documents) and the restored database came in, before its key file did.
  const shim = join(home.dir, "renameKiller.so");
  execFileSync("cc", ["-shared", "-fPIC", "-o", shim, fileURLToPath(new URL("./renameKiller.c", import.meta.url)), "-ldl"]);
  const script = join(home.dir, "dialogs.json");
  writeFileSync(script, JSON.stringify([archive]));
  app = await launch({
    home,
    env: { LD_PRELOAD: shim, BRISVALE_KILL_AT_RENAME: "4", BRISVALE_DIALOG_SCRIPT: script },
  });
  try {
    await app.waitText("Welcome back");
    await app.press("From a backup file");
    await app.press("Choose backup file");
    await until("the killed restore", () => existsSync(join(dataDir, ".ledger-swap.json")) && !existsSync(join(dataDir, "brisvale.json")), 30000);
  } finally {
    await app.quit();
  }
  assert.ok(existsSync(join(dataDir, "brisvale.db")), "the restored database came in before the kill");

  // The next start.
  app = await launch({ home });
  try {
    const text = await app.waitText("cut short");
    const notice = text.match(/Restoring a backup was cut short[^\n]*/)?.[0] ?? "";
    assert.match(
      notice,
      /^Restoring a backup was cut short the last time Brisvale ran\. It has now been finished\. This is the restored backup: use the password it was made with\. The ledger it replaced is kept, still locked, in (\S+)\. To use it again, quit Brisvale and move the files in that folder back into (\S+), in place of the restored one\.$/,
    );
    const [, aside, home] = notice.match(/still locked, in (\S+)\. .* back into (\S+), in place/);
    assert.equal(home, dataDir);
    await app.shoot("interrupted-restore-notice");

    // The earlier ledger is in the folder the notice names.
    assert.ok(aside.startsWith(join(dataDir, "backups", "pre-restore-")), aside);
    assert.deepEqual(readFileSync(join(aside, "brisvale.json")), keyFile);
    assert.ok(existsSync(join(aside, "brisvale.db")));
    assert.ok(existsSync(join(aside, "docs")));

    // The person's own password is the wrong one now; the backup's opens the restored ledger.
    await app.type(masterPassword, HOME_PASSWORD + ENTER);
    await app.waitText("Wrong password. This is the restored backup: use the password it was made with.");
    assert.match(await app.bodyText(), /cut short/);
    await app.type(masterPassword, BACKUP_PASSWORD + ENTER);
    await appShown(app);
    assert.deepEqual(await query(app, "SELECT name FROM members"), [{ name: "Kiran" }]);

    // Told once: the next lock screen is the usual one.
    await app.ok("vault_lock");
    assert.equal((await app.ok("vault_status")).interrupted_swap, undefined);
  } finally {
    await app.quit();
  }
});
