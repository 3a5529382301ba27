// The window's own process across page reloads, on the generated large ledger: its resident
// memory after each of 12 reloads (the Overview drawn, then a moment to settle), so that state
// kept per page shows as steady growth. Goal: flat within 5 MiB from the first reload to the last.
//
// Usage, after a build (from the repository root):
//   BRISVALE_BINARY=build/brisvale xvfb-run -a node bench/reload_memory.mjs [reloads]
import { readFileSync, readdirSync, readlinkSync, realpathSync } from "node:fs";

import { launch, until } from "../tests/e2e/harness.mjs";
import { loadLargeLedger } from "../tests/e2e/largeLedger.mjs";
import { appShown, createLedger, reload } from "../tests/e2e/seed.mjs";

const reloads = Number(process.argv[2] ?? 12);
const binary = realpathSync(process.env.BRISVALE_BINARY);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The program started for this session: this binary, run under automation.
function windowProcess() {
  const found = [];
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== binary) continue;
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").includes("--automation")) found.push(pid);
    } catch {}
  }
  if (found.length !== 1) throw new Error(`expected one window process of ${binary}, found ${found.length}`);
  return found[0];
}

const residentMiB = (pid) => {
  const line = readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB/m);
  return Number(line[1]) / 1024;
};

// Resident memory by kind of mapping, so growth can be told apart: the C heap, other
// anonymous memory (malloc's thread arenas, large allocations, the JavaScript heap), files.
function residentByKind(pid) {
  const kinds = {};
  let kind = "other";
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (head) {
      const name = head[1].trim();
      kind = name === "" ? "anonymous" : name.startsWith("[") ? name : "files";
      continue;
    }
    const rss = line.match(/^Rss:\s+(\d+) kB/);
    if (rss) kinds[kind] = (kinds[kind] ?? 0) + Number(rss[1]) / 1024;
  }
  return kinds;
}

const app = await launch({ market: true, size: { width: 1380, height: 900 } });
try {
  await createLedger(app, { family: "Bench family", people: [] });
  await loadLargeLedger(app);
  const pid = windowProcess();
  const sizes = [];
  const heaps = [];
  const anonymous = [];
  let firstKinds;
  for (let i = 0; i <= reloads; i++) {
    await reload(app);
    await appShown(app);
    await until("the Overview drawn", () => app.exec("return !!document.querySelector('[data-overview=ready]')"), 60000);
    await sleep(1500);
    sizes.push(residentMiB(pid));
    const kinds = residentByKind(pid);
    heaps.push(kinds["[heap]"] ?? 0);
    anonymous.push(kinds.anonymous ?? 0);
    if (i === 0) firstKinds = kinds;
  }
  const lastKinds = residentByKind(pid);
  const growth = sizes[sizes.length - 1] - sizes[0];
  console.log(`window process resident memory after each reload (MiB): ${sizes.map((s) => s.toFixed(0)).join(" ")}`);
  console.log(`  of which the C heap: ${heaps.map((s) => s.toFixed(0)).join(" ")}`);
  console.log(`  of which other anonymous memory: ${anonymous.map((s) => s.toFixed(0)).join(" ")}`);
  const byKind = Object.keys(lastKinds)
    .map((k) => [k, lastKinds[k] - (firstKinds[k] ?? 0)])
    .filter(([, d]) => Math.abs(d) >= 1)
    .map(([k, d]) => `${k} ${d >= 0 ? "+" : ""}${d.toFixed(0)}`);
  // The steady part of the growth, apart from the ups and downs of free memory not yet given
  // back: the least-squares slope over all the reloads.
  const n = sizes.length;
  const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
  const xs = sizes.map((_, i) => i);
  const mx = mean(xs);
  const my = mean(sizes);
  const slope =
    xs.reduce((a, x, i) => a + (x - mx) * (sizes[i] - my), 0) / xs.reduce((a, x) => a + (x - mx) ** 2, 0);
  console.log(`trend: ${slope.toFixed(1)} MiB per reload (${(slope * (n - 1)).toFixed(1)} MiB over ${n - 1} reloads)`);
  console.log(`growth by kind of mapping (MiB): ${byKind.join(", ") || "none over 1 MiB"}`);
  console.log(`growth over ${reloads} reloads: ${growth.toFixed(1)} MiB (${(growth / reloads).toFixed(1)} MiB per reload; goal flat within 5 MiB)`);
} finally {
  await app.quit();
}
