// Each start runs under bench/pixel_watch.cpp, which execs the program, grabs the screen every
// few milliseconds and reports when its pixels reached the look they kept. Nothing inside the
// program or its page takes part, so the program and the bare hello window are judged alike.
// Runs take turns: first-run screen, lock screen and hello window, the order rotating.
import { execFile } from "node:child_process";
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { launch, tempHome } from "../tests/e2e/harness.mjs";

const runs = Number(process.env.STARTUP_RUNS ?? 10);
const subject = process.env.BRISVALE_BINARY;
const anchor = process.env.STARTUP_ANCHOR;
const watch = process.env.PIXEL_WATCH;
const QUIET_MS = 1000;

// Shared by every run of all: a machine keeps its shader cache between starts.
const cache = mkdtempSync(join(tmpdir(), "brisvale-startup-cache-"));
// The web process may still be writing when the window's process has gone.
const remove = (dir) => {
  try {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 50 });
  } catch {}
};

// A data folder holding a ledger, made once through the real window; each lock-screen run
// starts from a copy of it.
async function ledgerTemplate() {
  const home = tempHome();
  const app = await launch({ home });
  try {
    await app.ok("vault_create", { password: "a quiet river at dawn" });
  } finally {
    await app.quit();
  }
  return home;
}

function timeOnce(binary, template) {
  const home = mkdtempSync(join(tmpdir(), "brisvale-startup-"));
  if (template) cpSync(join(template.dir, "data"), join(home, "data"), { recursive: true });
  const env = {
    ...process.env,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: cache,
    XDG_CONFIG_HOME: join(home, "config"),
  };
  return new Promise((resolve, reject) => {
    execFile(watch, [String(QUIET_MS), "30000", binary], { env }, (error, stdout, stderr) => {
      remove(home);
      const m = /^settled ([\d.]+)$/m.exec(stdout);
      if (error || !m) reject(new Error(`${binary}: ${stdout}${stderr}${error ?? ""}`));
      else resolve(Number(m[1]));
    });
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const template = await ledgerTemplate();
const kinds = {
  "first-run": () => timeOnce(subject, null),
  "lock": () => timeOnce(subject, template),
  "hello": () => timeOnce(anchor, null),
};
const names = Object.keys(kinds);
// One untimed start of each warms the page cache for all alike.
for (const name of names) await kinds[name]();
const times = Object.fromEntries(names.map((n) => [n, []]));
for (let i = 0; i < runs; i++) {
  for (let j = 0; j < names.length; j++) {
    const name = names[(i + j) % names.length];
    times[name].push(await kinds[name]());
  }
}
remove(cache);
template.cleanup();
const list = (xs) => xs.map((x) => x.toFixed(0)).join(" ");
const hello = median(times.hello);
console.log(`exec -> screen settled, watched from outside (quiet ${QUIET_MS} ms), ${runs} runs each taking turns (ms)`);
for (const name of names) {
  console.log(`  ${name.padEnd(10)} median ${median(times[name]).toFixed(1).padStart(7)}   runs ${list(times[name])}`);
}
for (const name of ["first-run", "lock"]) {
  // Each run's start beside the hello window's of the same turn: steadier when the load drifts.
  const paired = median(times[name].map((x, i) => x / times.hello[i]));
  console.log(
    `  ${name} screen / hello window ${(median(times[name]) / hello).toFixed(2)}x (paired ${paired.toFixed(2)}x; goal at most 1.3x)`,
  );
}
