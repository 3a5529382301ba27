// What leaves the page: native dialogs (answered from a script under automation), links
// handed to the desktop's default application, and storage that outlives the window.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { launch, sleep, tempHome, until } from "./harness.mjs";

// A desktop entry that stands in for the browser and mail client: it only writes down the
// address it was asked to open.
function fakeDefaultApps(dir) {
  const apps = join(dir, "data", "applications");
  mkdirSync(apps, { recursive: true });
  const record = join(dir, "record-open.sh");
  const log = join(dir, "opened.txt");
  writeFileSync(record, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(record, 0o755);
  writeFileSync(
    join(apps, "brisvale-e2e-opener.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${record} %u\n` +
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n",
  );
  const defaults =
    "[Default Applications]\n" +
    ["http", "https", "mailto"].map((s) => `x-scheme-handler/${s}=brisvale-e2e-opener.desktop\n`).join("");
  writeFileSync(join(apps, "mimeapps.list"), defaults);
  return log;
}

describe("dialogs under automation", () => {
  let app;
  before(async () => {
    const home = tempHome();
    const script = join(home.dir, "dialogs.json");
    writeFileSync(script, JSON.stringify(["/home/family/statements/cas.pdf", null, "/tmp/backup.zip"]));
    app = await launch({ env: { BRISVALE_DIALOG_SCRIPT: script } });
  });
  after(() => app?.quit());

  test("answer file pickers from the script in order, then cancel", async () => {
    const open = { options: { multiple: false, title: "Choose a statement", filters: [{ name: "PDF", extensions: ["pdf"] }] } };
    const save = { options: { title: "Save a backup", defaultPath: "brisvale-backup-2026-04-01.zip" } };
    assert.equal(await app.ok("plugin:dialog|open", open), "/home/family/statements/cas.pdf");
    assert.equal(await app.ok("plugin:dialog|save", save), null);
    assert.equal(await app.ok("plugin:dialog|save", save), "/tmp/backup.zip");
    assert.equal(await app.ok("plugin:dialog|open", open), null);
    assert.equal(await app.ok("plugin:dialog|message", { message: "Saved", kind: "info" }), null);
  });

  test("refuse malformed options with the argument text", async () => {
    assert.equal(
      await app.error("plugin:dialog|open", {}),
      "invalid args `options` for command `open`: command open missing required key options",
    );
  });
});

describe("links", () => {
  let app;
  let opened;
  before(async () => {
    const home = tempHome();
    opened = fakeDefaultApps(home.dir);
    app = await launch({ home, env: { XDG_CONFIG_HOME: join(home.dir, "config") } });
  });
  after(async () => {
    await app?.quit();
    app?.home.cleanup();
  });

  const addLink = (id, href, target) =>
    app.exec(
      `const [id, href, target] = arguments;
       const a = Object.assign(document.createElement("a"), { id, href, textContent: id });
       if (target) a.target = target;
       a.style.cssText = "position:fixed;top:10px;left:10px;z-index:99999;font-size:40px;background:#fff";
       document.querySelectorAll("a[data-e2e]").forEach((x) => x.remove());
       a.dataset.e2e = "1";
       document.body.append(a);`,
      id,
      href,
      target ?? null,
    );

  test("opens a new-window link to the web with the default application", async () => {
    const page = await app.url();
    await addLink("docs", "https://example.com/help?a=1&b=2", "_blank");
    await app.click(await app.find("#docs"));
    await until("the default application", () => existsSync(opened) && readFileSync(opened, "utf8"));
    assert.equal(readFileSync(opened, "utf8"), "https://example.com/help?a=1&b=2\n");
    assert.equal(await app.url(), page);
  });

  test("cancels a plain link away from the page and opens nothing", async () => {
    const page = await app.url();
    const before = existsSync(opened) ? readFileSync(opened, "utf8") : "";
    await addLink("away", "https://example.com/away");
    await app.click(await app.find("#away"));
    await addLink("file", "file:///etc/hostname", "_blank");
    await app.click(await app.find("#file"));
    await sleep(500);
    assert.equal(await app.url(), page);
    assert.equal(existsSync(opened) ? readFileSync(opened, "utf8") : "", before);
    assert.equal(await app.exec("return !!window.__BRISVALE_IPC__"), true);
  });
});

describe("local storage", () => {
  test("survives closing and reopening the window", async () => {
    const home = tempHome();
    try {
      let app = await launch({ home });
      await app.exec("localStorage.setItem('brisvale.theme', 'dark')");
      await app.quit();
      app = await launch({ home });
      try {
        assert.equal(await app.exec("return localStorage.getItem('brisvale.theme')"), "dark");
      } finally {
        await app.quit();
      }
    } finally {
      home.cleanup();
    }
  });
});
