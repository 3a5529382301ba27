// Every screen on the generated large ledgers (30,000 and 100,000 transactions), reached by
// clicking as a person does, next to the time the rows it needs take to read through the bridge in
// the same session (read on an idle page): unlock → Overview after a start and after a lock; each
// screen's first visit after an unlock (clicked to), after a page reload (from the reload's start)
// and, for the screens that build the growth tracks, after a start (a new program, unlocked into
// it); a warm revisit; the longest gap between painted frames in each of these; and the memory of
// the program and of its web process from a freshly started lock screen, after that program's first
// unlock, after a lock and a second unlock, after each screen's first visit (so what a screen keeps
// shows as its own step) and after every screen. The bench's own reads of the rows come after all of
// these, so their parsed copies are never counted as the page's.
// Each ledger prints its block as it finishes; a summary puts the goals beside both sizes.
//
// A screen has settled when its heading is shown and the page area says nothing on it is still
// loading (`data-ready`) and the sidebar's figures are drawn, and has been painted two frames later. "Shown" is the first frame
// painted after the click that shows anything of the new screen (its frame or its loading state).
//
// Goals: every first visit within 1.5x reading its rows; a warm revisit within 150 ms; unlock →
// Overview within 1.5x; no frame gap over 100 ms; memory after the unlock within the fresh lock
// screen + 250 MiB, after every screen + 300 MiB; the screen shown within 100 ms.
//
// Usage, after a build (from the repository root); sizes in transactions, both when none is given:
//   BRISVALE_BINARY=build/brisvale xvfb-run -a node bench/screens.mjs [rounds] [transactions ...]
import { readdirSync, readFileSync } from "node:fs";
import { startFakeMarket } from "../tests/e2e/fakeMarket.mjs";
import { launch, tempHome, until, xq } from "../tests/e2e/harness.mjs";
import { LARGE, loadLargeLedger } from "../tests/e2e/largeLedger.mjs";
import { printLedger, printSummary } from "./screens_report.mjs";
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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The rows every screen starts from: the whole ledger as the model reads it, the dated history
// and the properties' ledgers behind the growth tracks, and the cash-flow sources (the sidebar
// shows the portfolio on every screen). A detail page reads only a few rows of its own beyond these.
const LINKED = "CASE WHEN json_valid(data) THEN json_extract(data, '$.property_id') END IS NOT NULL";
const SHARED_READS = [
  "SELECT * FROM members ORDER BY sort, id",
  "SELECT i.*, s.category AS mf_category FROM instruments i LEFT JOIN mf_schemes s ON s.code = i.amfi_code",
  // The columns the page keeps of a transaction (TXN_COLUMNS in frontend/src/data/portfolio.ts).
  "SELECT id, instrument_id, member_id, folio, date, type, units, price, amount_minor, acquired FROM transactions ORDER BY date, id",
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

// The page area's readiness marker: "true" once nothing on the screen is still loading.
// The sidebar's figures are drawn after the screen beside them; the window counts as drawn once
// both are.
const READY = `(document.querySelector("main[data-ready=true]") && !document.querySelector("aside[data-ready=false]"))`;

// Watches the page area from the click (the press of the mouse, or the click alone when the page
// is clicked from a script), so the driver's own round trips are not counted: "shown" is the first
// painted frame after the first change, "settled" the frame two after a heading other than `before`
// stands and the page area says its screen is ready.
const WATCH = `
  const before = document.querySelector("main h1");
  const b = (window.__bench = { t0: null, shown: null, painted: null });
  const start = () => { if (b.t0 === null) b.t0 = performance.now(); };
  addEventListener("mousedown", start, { capture: true, once: true });
  addEventListener("click", start, { capture: true, once: true });
  const settled = () => {
    const h = document.querySelector("main h1");
    return !!h && h !== before && !!${READY};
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

// After a reload the page is timed from the reload's start (the document's own time origin):
// installed as soon as the new page answers, the watch sees the screen become ready.
const WATCH_RELOADED = `
  const b = (window.__bench = { t0: 0, shown: 0, painted: null, press: null });
  let ready = false;
  const look = () => {
    if (ready || !document.querySelector("main h1") || !${READY}) return;
    ready = true;
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => { b.painted = performance.now(); }));
  };
  const observer = new MutationObserver(look);
  observer.observe(document.documentElement, { childList: true, subtree: true, attributes: true, characterData: true });
  look();
`;

// The longest gap between painted frames (WebKitGTK has no long-task observer): a frame loop
// that runs through every phase; each phase takes the longest gap since the last one asked.
const GAPS = `
  if (!window.__gaps) {
    const g = (window.__gaps = { max: 0, last: null });
    const tick = (t) => {
      if (g.last !== null) g.max = Math.max(g.max, t - g.last);
      g.last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }
`;
const TAKE_GAP = `const g = window.__gaps; if (!g) return null; const m = g.max; g.max = 0; return m;`;

// An idle page: twenty frames in a row each within two frame times, so a read is not timed
// while the page still builds what the last screen asked for.
const IDLE = `
  const done = arguments[0];
  let last = null, calm = 0;
  const limit = performance.now() + 15000;
  const tick = (t) => {
    calm = last !== null && t - last < 34 ? calm + 1 : 0;
    last = t;
    if (calm >= 20 || t > limit) done(calm >= 20);
    else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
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

// Resident memory of the program and of its web process, in MiB: the processes whose data folder
// is this run's.
function memoryMiB(app) {
  const kib = { program: 0, web: 0 };
  const want = `XDG_DATA_HOME=${app.home.dir}/data`;
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const env = readFileSync(`/proc/${pid}/environ`, "latin1").split("\0");
      if (!env.includes(want)) continue;
      const status = readFileSync(`/proc/${pid}/status`, "latin1");
      const name = /^Name:\s*(.*)$/m.exec(status)?.[1] ?? "";
      const part = /WebKitWebProces/i.test(name) ? "web" : /brisvale/i.test(name) ? "program" : null;
      if (part) kib[part] += Number(/^VmRSS:\s*(\d+)/m.exec(status)?.[1] ?? 0);
    } catch {
      /* gone, or not ours */
    }
  }
  return { program: kib.program / 1024, web: kib.web / 1024 };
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
      if (b.t0 !== null && h && ${READY}) {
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

async function idleRead(app, calls) {
  await app.execAsync(IDLE);
  return readTime(app, calls);
}

const takeGap = (app) => app.exec(TAKE_GAP);

// A visit timed into the screen's figures of `phase` ("cold" or "warm"), with its longest frame gap.
async function timedVisit(app, screen, t, phase) {
  await takeGap(app);
  const v = await visit(app, screen);
  t.gap[phase].push(await takeGap(app));
  t[phase].push(v.settled);
  t.shown.push(v.shown);
}

// Before memory is taken: an idle page, and a moment for the collector's timer.
async function settle(app) {
  await app.execAsync(IDLE);
  await sleep(1000);
}

/** Starts the program on the ledger already made, at its lock screen, with the frame probe running. */
async function start(home, market) {
  const app = await launch({ home, market, size: { width: 1380, height: 900 } });
  await app.waitText("Welcome back", 120_000);
  await app.exec(GAPS);
  return app;
}

/** Reloads the page on the screen at `hash`; gives the time from the reload's start to the screen ready. */
async function reloadInto(app, hash) {
  if ((await app.exec("return location.hash")) !== hash) {
    await app.exec("location.hash = arguments[0]", hash.slice(1));
    await until("the screen ready", () => app.exec(`return !!${READY}`), 60_000);
  }
  await app.execAsync(IDLE);
  await reload(app);
  await app.exec(WATCH_RELOADED);
  await app.exec(GAPS);
  return waitPainted(app);
}

// Screens whose first visit after a start is timed too (each start is a new program): the ones
// that build the growth tracks, the largest work after the ledger's read.
const STARTED = ["Overview", "Wealth growth", "Cash flow"];

/** Every measurement on a generated ledger of `transactions` transactions, `rounds` times over. */
async function measure(transactions, rounds, market) {
  const began = Date.now();
  const home = tempHome();
  let app = await launch({ home, market, size: { width: 1380, height: 900 } });
  try {
    await createLedger(app, { family: "Bench family", people: [] });
    const loading = Date.now();
    const counts = await loadLargeLedger(app, transactions);
    const loaded = (Date.now() - loading) / 1000;
    await reload(app);
    await appShown(app, 120_000);
    console.log(
      `ledger: ${counts.members} members, ${counts.instruments} holdings, ${counts.transactions} transactions, ${counts.history} history rows, ${counts.assets} assets, generated and written in ${loaded.toFixed(1)} s · load average ${loadAverage()}`,
    );

    // A first pass lets the start-up refresh and the history check settle, and draws the screens
    // timed after a start once, as a family that has used the program before has: what they keep
    // in the ledger between starts is then there, as it is on any ledger not changed since.
    await unlockInto(app, "/");
    for (const name of STARTED.slice(1)) await visit(app, SCREENS.find((s) => s.name === name));
    await app.execAsync(IDLE);
    await sleep(3000);
    await app.quit();
    app = null;

    const times = new Map(SCREENS.map((s) => [s.name, { cold: [], warm: [], shown: [], read: [], rows: 0, reload: [], started: [], startedRead: [], memory: [], gap: { cold: [], warm: [], reload: [], start: [] } }]));
    const unlocked = { settled: [], read: [], pressed: [], gap: [] };
    const first = { settled: [], read: [], pressed: [], gap: [] };
    const memory = { lock: [], unlock: [], relock: [], all: [], read: [] };
    for (let i = 0; i < rounds; i++) {
      // The first visit after a start: a new program, unlocked straight into the screen.
      for (const name of [...STARTED.slice(1), STARTED[0]]) {
        const s = SCREENS.find((x) => x.name === name);
        const t = times.get(name);
        app = await start(home, market);
        if (name === "Overview") {
          // The baseline: a freshly started lock screen, before anything of the ledger was read.
          await sleep(1500);
          memory.lock.push(memoryMiB(app));
        }
        await takeGap(app);
        const u = await unlockInto(app, s.path);
        const gap = await takeGap(app);
        if (name === "Overview") {
          first.settled.push(u.settled);
          first.pressed.push(u.pressed);
          first.gap.push(gap);
          // The first unlock of a fresh program, as a person starts it. The bench reads no rows of
          // its own in this program until every memory figure is taken (see below).
          await settle(app);
          memory.unlock.push(memoryMiB(app));
          break;
        }
        const r = await idleRead(app, SHARED_READS);
        t.started.push(u.settled);
        t.startedRead.push(r.ms);
        t.gap.start.push(gap);
        await app.quit();
        app = null;
      }
      times.get("Overview").started.push(first.settled.at(-1));
      times.get("Overview").gap.start.push(first.gap.at(-1));

      // The first visit after an unlock: locked and unlocked in the same program.
      await lockNow(app);
      await takeGap(app);
      const u = await unlockInto(app, "/");
      unlocked.gap.push(await takeGap(app));
      unlocked.settled.push(u.settled);
      unlocked.pressed.push(u.pressed);
      await settle(app);
      memory.relock.push(memoryMiB(app));
      const where = new Map();
      for (const s of SCREENS) {
        if (s.name === "Overview") await visit(app, AWAY);
        const t = times.get(s.name);
        await timedVisit(app, s, t, "cold");
        where.set(s.name, await app.exec("return location.hash"));
        // What the screen keeps once it and what it started have settled.
        await settle(app);
        t.memory.push(memoryMiB(app));
      }
      for (const s of SCREENS) {
        const from = s === AWAY ? SCREENS[0] : AWAY;
        if ((await app.exec("return location.hash")) !== `#${from.path}`) await visit(app, from);
        await timedVisit(app, s, times.get(s.name), "warm");
      }
      await settle(app);
      memory.all.push(memoryMiB(app));
      // The reads run after the visits and the memory figures, each on an idle page of the same
      // program: the 100k rows each one parses leave garbage that is not the page's, and that the
      // collector would otherwise clear during the next screen's timed visit.
      first.read.push((await idleRead(app, SHARED_READS)).ms);
      times.get("Overview").startedRead.push(first.read.at(-1));
      unlocked.read.push((await idleRead(app, SHARED_READS)).ms);
      for (const s of SCREENS) {
        const t = times.get(s.name);
        const r = await idleRead(app, SHARED_READS);
        t.read.push(r.ms);
        t.rows = r.rows;
      }
      await settle(app);
      memory.read.push(memoryMiB(app));

      // The first visit after a page reload: the ledger stays open, the page reads it afresh.
      for (const s of SCREENS) {
        const t = times.get(s.name);
        const r = await reloadInto(app, where.get(s.name));
        t.reload.push(r.settled);
        t.gap.reload.push(await takeGap(app));
      }
      await app.quit();
      app = null;
    }
    return { transactions, counts, times, unlocked, first, memory, seconds: (Date.now() - began) / 1000, load: loadAverage() };
  } catch (e) {
    const text = app ? await app.bodyText().catch(() => "") : "";
    console.error(`stopped on: ${text.replace(/\s+/g, " ").slice(0, 600)}`);
    throw e;
  } finally {
    if (app) await app.quit();
    home.cleanup();
  }
}

const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

// [rounds] then the ledger sizes in transactions; both sizes when none is named.
const [roundsArg, ...sizeArgs] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 3);
const sizes = sizeArgs.length ? sizeArgs.map(Number) : [LARGE, 100_000];
const market = await startFakeMarket();
try {
  const results = [];
  for (const transactions of sizes) {
    console.log(`\n=== ${transactions.toLocaleString("en-US")} transactions · load average ${loadAverage()} ===`);
    const result = await measure(transactions, rounds, market);
    printLedger(result, SCREENS);
    results.push(result);
  }
  printSummary(results);
} finally {
  await market.close();
}
