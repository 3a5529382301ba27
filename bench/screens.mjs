// Every screen on the generated large ledger in the real window, reached by clicking as a person
// does: unlock → Overview, then each screen cold (its first visit after the unlock) and warm (a
// revisit), next to the time the rows it needs take to read through the bridge in the same
// session, and the memory of the program and its web process at the lock screen, after the
// unlock and after every screen.
//
// A screen has settled when its heading is shown with no loading state in the page area, and has been
// painted two frames later. "Shown" is the first frame painted after the click that shows
// anything of the new screen (its frame or its loading state).
//
// Goals: every screen cold within 1.5x reading its rows; a warm revisit within 150 ms; unlock →
// Overview within 1.5x; memory after the unlock and after every screen within lock screen +
// 250 MiB; the screen shown within 100 ms.
//
// Usage, after a build (from the repository root):
//   BRISVALE_BINARY=build/brisvale xvfb-run -a node bench/screens.mjs [rounds]
import { readdirSync, readFileSync } from "node:fs";
import { launch, xq } from "../tests/e2e/harness.mjs";
import { loadLargeLedger } from "../tests/e2e/largeLedger.mjs";
import { appShown, createLedger, PASSWORD, reload, unlock } from "../tests/e2e/seed.mjs";

// Sidebar entries in their order; a detail page is opened from its list by a click on its row.
const SCREENS = [
  { name: "Overview", path: "/" },
  { name: "Wealth growth", path: "/reports" },
  { name: "Cash flow", path: "/cashflow" },
  { name: "Tax planner", path: "/tax" },
  { name: "Investments", path: "/investments" },
  { name: "a holding", path: "/investments", row: "Fund 1" },
  { name: "Fixed income", path: "/fixed" },
  { name: "Property", path: "/property" },
  { name: "a property", path: "/property", row: "Flat 0" },
  { name: "Insurance", path: "/insurance" },
  { name: "Loans", path: "/loans" },
  { name: "a loan", path: "/loans", row: "Car loan 0" },
  { name: "Documents vault", path: "/vault" },
  { name: "Import", path: "/import" },
  { name: "Members", path: "/members" },
  { name: "Settings", path: "/settings" },
];
// Where a warm revisit starts from: a light screen.
const AWAY = SCREENS.find((s) => s.name === "Settings");

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The rows every screen starts from: the whole ledger as the model reads it, the dated history
// and the properties' ledgers behind the growth tracks, and the cash-flow sources (the sidebar
// shows the portfolio on every screen). A detail page reads only a few rows of its own beyond these.
const LINKED = "CASE WHEN json_valid(data) THEN json_extract(data, '$.property_id') END IS NOT NULL";
const SHARED_READS = [
  "SELECT * FROM members ORDER BY sort, id",
  "SELECT i.*, s.category AS mf_category FROM instruments i LEFT JOIN mf_schemes s ON s.code = i.amfi_code",
  "SELECT * FROM transactions ORDER BY date, id",
  "SELECT instrument_id, date, close, prev_close, source, fetched_at FROM (\nSELECT *, ROW_NUMBER() OVER (PARTITION BY instrument_id ORDER BY date DESC) AS rn FROM prices\n) WHERE rn <= 2",
  "SELECT currency, rate_to_inr, date FROM fx_rates f WHERE date = (SELECT max(date) FROM fx_rates g WHERE g.currency = f.currency)",
  "SELECT key, date, value FROM history WHERE key LIKE 'fx:%' ORDER BY key, date",
  "SELECT * FROM assets ORDER BY id",
  "SELECT * FROM documents ORDER BY created_at DESC",
  "SELECT folio, isin, member_id, nominees FROM folios",
  "SELECT * FROM notes",
  "SELECT key, value FROM settings",
  "SELECT * FROM snapshots WHERE date >= date('now', '-6 years') ORDER BY date",
  "SELECT max(imported_at) AS at FROM imports WHERE format IN ('CAMS_KFIN', 'NSDL_CDSL')",
  "SELECT key, date, value FROM history ORDER BY key, date",
  "SELECT * FROM property_entries ORDER BY date, id",
  "SELECT * FROM property_values ORDER BY date",
  `SELECT * FROM assets WHERE type = 'loan' AND ${LINKED}`,
  `SELECT * FROM income WHERE ${LINKED}`,
  "SELECT * FROM income ORDER BY member_id, id",
  "SELECT * FROM assets ORDER BY is_closed, id",
  "SELECT * FROM sips ORDER BY id",
  "SELECT id, name FROM instruments",
].map((sql) => [sql, []]);

// Watches the page area from the click (the press of the mouse, or the click alone when the page
// is clicked from a script), so the driver's own round trips are not counted: "shown" is the first
// painted frame after the first change, "settled" the frame two after a heading other than `before`
// stands with no spinner beside it.
const WATCH = `
  const before = document.querySelector("main h1");
  const b = (window.__bench = { t0: null, shown: null, painted: null });
  const start = () => { if (b.t0 === null) b.t0 = performance.now(); };
  addEventListener("mousedown", start, { capture: true, once: true });
  addEventListener("click", start, { capture: true, once: true });
  const main = () => document.querySelector("main");
  const settled = () => {
    const m = main();
    const h = m && m.querySelector("h1");
    return !!h && h !== before && !m.querySelector("[role=status] .animate-spin");
  };
  let changed = false, ready = false;
  const look = () => {
    if (b.t0 === null) return;
    if (!changed) {
      changed = true;
      requestAnimationFrame(() => { b.shown = performance.now(); });
    }
    if (!ready && settled()) {
      ready = true;
      observer.disconnect();
      requestAnimationFrame(() => requestAnimationFrame(() => { b.painted = performance.now(); }));
    }
  };
  const observer = new MutationObserver(look);
  observer.observe(document.documentElement, { childList: true, subtree: true, attributes: true, characterData: true });
`;

const READ = `
  const [calls, done] = arguments;
  const t = performance.now();
  Promise.all(calls.map(([sql, params]) => window.__BRISVALE_IPC__.invoke("db_query", { sql, params })))
    .then((sets) => done({ ms: performance.now() - t, rows: sets.reduce((s, r) => s + r.length, 0) }), (e) => done({ error: String(e) }));
`;

async function waitPainted(app, limitMs = 60_000) {
  const start = Date.now();
  for (;;) {
    const b = await app.exec("return window.__bench");
    if (b.painted !== null && b.shown !== null) return { settled: b.painted - b.t0, shown: b.shown - b.t0, pressed: b.press === null ? null : b.painted - b.press };
    if (Date.now() - start > limitMs) throw new Error("the screen did not settle");
    await sleep(20);
  }
}

const linkX = (path) => `//nav[@aria-label='Main']//a[@href=${xq(`#${path}`)}]`;
const rowX = (text) => `//main//tr[.//*[normalize-space()=${xq(text)}]] | //main//*[@role='button' or self::a or self::button][.//*[normalize-space()=${xq(text)}]]`;

/** Opens a screen as a person does, timing the last click; gives its times. */
async function visit(app, screen) {
  if (screen.row) {
    if ((await app.exec("return location.hash")) !== `#${screen.path}`) await open(app, linkX(screen.path));
    await scrollToRow(app, rowX(screen.row));
    return open(app, rowX(screen.row), true);
  }
  return open(app, linkX(screen.path));
}

// A long list draws only the rows in view: the page is scrolled down to the row, as a person
// scrolls to find it, before the timed click.
async function scrollToRow(app, xpath) {
  await app.findX("//main//tbody/tr");
  for (let i = 0; i < 100; i++) {
    const found = await app.exec(
      `const el = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
       if (el) { el.scrollIntoView({ block: "center" }); return true; }
       const main = document.querySelector("main");
       main.scrollTop += main.clientHeight * 0.8;
       return false;`,
      xpath,
    );
    await sleep(found ? 300 : 60);
    if (found) return;
  }
  throw new Error(`no row ${xpath}`);
}

// A list row is clicked from the page (it may sit below the fold, where the driver will not click).
const CLICK = `document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.click()`;

async function open(app, xpath, fromPage = false) {
  const el = await app.findX(xpath);
  await app.exec(WATCH);
  if (fromPage) await app.exec(CLICK, xpath);
  else await app.click(el);
  return waitPainted(app);
}

// Resident memory of the program and its web process, in MiB: the processes whose data folder
// is this run's.
function memoryMiB(app) {
  let kib = 0;
  const want = `XDG_DATA_HOME=${app.home.dir}/data`;
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const env = readFileSync(`/proc/${pid}/environ`, "latin1").split("\0");
      if (!env.includes(want)) continue;
      const status = readFileSync(`/proc/${pid}/status`, "latin1");
      const name = /^Name:\s*(.*)$/m.exec(status)?.[1] ?? "";
      if (!/brisvale|WebKitWebProces/i.test(name)) continue;
      kib += Number(/^VmRSS:\s*(\d+)/m.exec(status)?.[1] ?? 0);
    } catch {
      /* gone, or not ours */
    }
  }
  return kib / 1024;
}

// Locks as a person does; the first lock waits while the start-up jobs keep a busy machine busy.
async function lockNow(app) {
  await app.click(await app.findX(`//button[normalize-space()='Lock now']`, 120_000));
  await app.waitText("Welcome back", 120_000);
}

async function unlockInto(app, path) {
  if (await app.exec("return !!document.querySelector('nav[aria-label=Main]')")) await lockNow(app);
  await app.exec("location.hash = arguments[0]", path);
  await app.exec(`
    const b = (window.__bench = { t0: null, shown: null, painted: null, press: null });
    addEventListener("submit", () => { if (b.press === null) b.press = performance.now(); }, { capture: true, once: true });
    const look = () => {
      if (b.t0 === null && document.querySelector("nav[aria-label=Main]")) { b.t0 = performance.now(); requestAnimationFrame(() => { b.shown = performance.now(); }); }
      const h = document.querySelector("main h1");
      if (b.t0 !== null && h && !document.querySelector("main [role=status] .animate-spin")) {
        observer.disconnect();
        requestAnimationFrame(() => requestAnimationFrame(() => { b.painted = performance.now(); }));
      }
    };
    const observer = new MutationObserver(look);
    observer.observe(document.documentElement, { childList: true, subtree: true, attributes: true, characterData: true });
  `);
  await unlock(app, PASSWORD);
  return waitPainted(app);
}

async function readTime(app, calls) {
  const r = await app.execAsync(READ, calls);
  if (r.error) throw new Error(r.error);
  return r;
}

const rounds = Number(process.argv[2] ?? 3);
const app = await launch({ market: true, size: { width: 1380, height: 900 } });
try {
  await createLedger(app, { family: "Bench family", people: [] });
  const counts = await loadLargeLedger(app);
  await reload(app);
  await appShown(app);
  console.log(
    `ledger: ${counts.members} members, ${counts.instruments} holdings, ${counts.transactions} transactions, ${counts.history} history rows, ${counts.assets} assets`,
  );
  console.log(`load average: ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);

  // A first pass lets the start-up refresh and the history check settle.
  await unlockInto(app, "/");
  await sleep(3000);

  const times = new Map(SCREENS.map((s) => [s.name, { cold: [], warm: [], shown: [], read: [], rows: 0 }]));
  const unlocked = { settled: [], read: [], pressed: [] };
  const memory = { lock: [], unlock: [], all: [] };
  for (let i = 0; i < rounds; i++) {
    await lockNow(app);
    await sleep(1500);
    memory.lock.push(memoryMiB(app));
    const u = await unlockInto(app, "/");
    unlocked.settled.push(u.settled);
    unlocked.pressed.push(u.pressed);
    unlocked.read.push((await readTime(app, SHARED_READS)).ms);
    await sleep(1000);
    memory.unlock.push(memoryMiB(app));
    for (const s of SCREENS) {
      if (s.name === "Overview") await visit(app, AWAY);
      const t = times.get(s.name);
      const cold = await visit(app, s);
      t.cold.push(cold.settled);
      t.shown.push(cold.shown);
    }
    for (const s of SCREENS) {
      const from = s === AWAY ? SCREENS[0] : AWAY;
      if ((await app.exec("return location.hash")) !== `#${from.path}`) await visit(app, from);
      const t = times.get(s.name);
      const warm = await visit(app, s);
      t.warm.push(warm.settled);
      t.shown.push(warm.shown);
    }
    // The reads run after the visits: the 100k rows each one parses leave garbage that the
    // collector would otherwise clear during the next screen's timed visit.
    for (const s of SCREENS) {
      const t = times.get(s.name);
      const r = await readTime(app, SHARED_READS);
      t.read.push(r.ms);
      t.rows = r.rows;
    }
    await sleep(1000);
    memory.all.push(memoryMiB(app));
  }

  const f = (ms) => `${ms.toFixed(0).padStart(6)} ms`;
  const ur = median(unlocked.settled) / median(unlocked.read);
  console.log(`\nunlock → Overview ${f(median(unlocked.settled))} after the frame · reading its rows ${f(median(unlocked.read))} · ${ur.toFixed(2)}x (goal 1.5x)`);
  // The ledger's read starts as the unlock succeeds, before the frame: the whole wait, from the
  // press of Unlock (the key's derivation included), is printed beside it.
  console.log(`unlock → Overview ${f(median(unlocked.pressed))} after the press of Unlock`);
  console.log(`\n${"screen".padEnd(16)} ${"cold".padStart(9)} ${"rows".padStart(7)} ${"read".padStart(9)}  ratio  ${"warm".padStart(9)}  shown (max)`);
  for (const s of SCREENS) {
    const t = times.get(s.name);
    const cold = median(t.cold);
    const read = median(t.read);
    console.log(
      `${s.name.padEnd(16)} ${f(cold)} ${String(t.rows).padStart(7)} ${f(read)}  ${(cold / read).toFixed(2).padStart(5)}x ${f(median(t.warm))}  ${f(Math.max(...t.shown))}`,
    );
  }
  const mib = (xs) => `${median(xs).toFixed(0)} MiB`;
  console.log(`\nmemory (program + web process): lock screen ${mib(memory.lock)} · after unlock ${mib(memory.unlock)} (+${(median(memory.unlock) - median(memory.lock)).toFixed(0)}) · after every screen ${mib(memory.all)} (+${(median(memory.all) - median(memory.lock)).toFixed(0)}) (goal +250)`);
} catch (e) {
  const text = await app.bodyText().catch(() => "");
  console.error(`stopped on: ${text.replace(/\s+/g, " ").slice(0, 600)}`);
  throw e;
} finally {
  await app.quit();
}
