import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch } from "./harness.mjs";

describe("the window", () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(() => app?.quit());

  test("opens the embedded page under its title", async () => {
    assert.equal(await app.title(), "Brisvale");
    assert.match(await app.url(), /^brisvale:\/\/app\/index\.html/);
    assert.equal(await app.exec("return !!document.getElementById('root')"), true);
    await app.screenshot("window.png");
  });

  test("answers vault_status at once", async () => {
    assert.deepEqual(await app.ok("vault_status"), {
      exists: false,
      unlocked: false,
      data_dir: app.dataDir,
    });
  });
});
