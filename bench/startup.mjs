// Spawns each program, waits for the probe's line on stderr, then ends it. The clock starts just
// before exec, so process start, GTK, the web process and the page's first screen all count.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const SETTLED = "startup: settled";
const runs = Number(process.env.STARTUP_RUNS ?? 10);
const subject = process.env.BRISVALE_BINARY;
const anchor = process.env.STARTUP_ANCHOR;

// Shared by every run of both: a machine keeps its shader cache between starts.
const cache = mkdtempSync(join(tmpdir(), "brisvale-startup-cache-"));
// The web process may still be writing when the window's process has gone.
const remove = (dir) => {
  try {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 50 });
  } catch {}
};

function timeOnce(binary) {
  // A fresh, empty data folder each run: the program shows its first-run lock screen.
  const home = mkdtempSync(join(tmpdir(), "brisvale-startup-"));
  const env = {
    ...process.env,
    BRISVALE_STARTUP_PROBE: "1",
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: cache,
    XDG_CONFIG_HOME: join(home, "config"),
  };
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const child = spawn(binary, [], { env, stdio: ["ignore", "ignore", "pipe"] });
    let err = "";
    let done = false;
    const finish = (fn) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      child.kill("SIGTERM");
      child.once("exit", () => {
        remove(home);
        fn();
      });
    };
    const timer = setTimeout(
      () => finish(() => reject(new Error(`${binary}: not settled in 30 s\n${err}`))),
      30_000,
    );
    child.stderr.on("data", (chunk) => {
      err += chunk;
      if (err.includes(SETTLED)) {
        const ms = Number(process.hrtime.bigint() - t0) / 1e6;
        finish(() => resolve(ms));
      }
    });
    child.once("exit", (code) => {
      if (!done) {
        done = true;
        clearTimeout(timer);
        remove(home);
        reject(new Error(`${binary} exited (${code}) before settling\n${err}`));
      }
    });
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// One untimed start of each warms the page cache for both alike.
await timeOnce(subject);
await timeOnce(anchor);
const times = { subject: [], anchor: [] };
for (let i = 0; i < runs; i++) {
  // Alternate which goes first so neither always follows the other.
  const order = i % 2 ? ["anchor", "subject"] : ["subject", "anchor"];
  for (const who of order) times[who].push(await timeOnce(who === "subject" ? subject : anchor));
}
remove(cache);
const s = median(times.subject);
const a = median(times.anchor);
const list = (xs) => xs.map((x) => x.toFixed(0)).join(" ");
console.log(`exec -> lock screen settled, ${runs} interleaved runs each (ms)`);
console.log(`  brisvale   median ${s.toFixed(1).padStart(7)}   runs ${list(times.subject)}`);
console.log(`  anchor     median ${a.toFixed(1).padStart(7)}   runs ${list(times.anchor)}`);
console.log(`  ratio ${(s / a).toFixed(2)}x  (brisvale / bare WebKitGTK window loading a small page)`);
// Each run's pair started back to back, so its ratio is steadier when the machine's load drifts.
const paired = median(times.subject.map((x, i) => x / times.anchor[i]));
console.log(`  paired ratio median ${paired.toFixed(2)}x  (each run's brisvale / the anchor started beside it)`);
