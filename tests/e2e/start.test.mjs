// Starts that must end at once, with the reason on the standard error stream.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { binary, tempHome } from "./harness.mjs";

function start(env) {
  const { HOME, XDG_DATA_HOME, ...rest } = process.env;
  return spawnSync(binary, [], { env: { ...rest, ...env }, encoding: "utf8", timeout: 30000 });
}

test("a data directory that cannot be made stops the program with the setup error", () => {
  const home = tempHome();
  try {
    const blocker = join(home.dir, "not-a-folder");
    writeFileSync(blocker, "");
    const run = start({ HOME: home.dir, XDG_DATA_HOME: blocker });
    assert.notEqual(run.status, 0);
    assert.match(
      run.stderr,
      /^Failed to setup app: error encountered during setup hook: .*not-a-folder\/com\.brisvale\.desktop$/m,
    );
  } finally {
    home.cleanup();
  }
});

test("a start without any home folder stops with the setup error", () => {
  const run = start({});
  assert.notEqual(run.status, 0);
  assert.match(
    run.stderr,
    /^Failed to setup app: error encountered during setup hook: could not find the user's data folder/m,
  );
});

test("an outside service moved to plain http off this machine is refused at start", () => {
  const home = tempHome();
  try {
    const run = start({ HOME: home.dir, BRISVALE_CHART_URL: "http://quotes.example.com" });
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /^Failed to setup app: error encountered during setup hook: .*BRISVALE_CHART_URL/m);
  } finally {
    home.cleanup();
  }
});

test("a dialog script is read only under --automation", () => {
  const home = tempHome();
  try {
    const run = spawnSync(binary, ["--automation"], {
      env: { ...process.env, XDG_DATA_HOME: home.dir, BRISVALE_DIALOG_SCRIPT: join(home.dir, "missing.json") },
      encoding: "utf8",
      timeout: 30000,
    });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /^error while running Brisvale: cannot read the dialog script .*missing\.json$/m);
  } finally {
    home.cleanup();
  }
});

// The same start without --automation ignores the script (and the inspector switches).
test("a normal start offers no remote inspector and no dialog script, whatever the environment says", async () => {
  const { spawn } = await import("node:child_process");
  const { connect } = await import("node:net");
  const { freePort, sleep } = await import("./harness.mjs");
  const home = tempHome();
  const port = await freePort();
  const app = spawn(binary, [], {
    env: {
      ...process.env,
      XDG_DATA_HOME: home.dir,
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
      BRISVALE_DIALOG_SCRIPT: join(home.dir, "missing.json"),
    },
    stdio: "ignore",
  });
  try {
    await sleep(3000);
    assert.equal(app.exitCode, null, "the window should still be open");
    const reached = await new Promise((resolve) => {
      const socket = connect(port, "127.0.0.1", () => (socket.destroy(), resolve(true)));
      socket.on("error", () => resolve(false));
    });
    assert.equal(reached, false);
  } finally {
    app.kill("SIGKILL");
    home.cleanup();
  }
});
