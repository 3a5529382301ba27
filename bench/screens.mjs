// For each main screen, on the generated large ledger in the real window: the time from the
// unlock's route change into the screen to the screen painted, next to the time the rows it
// needs take to read through the bridge, and their ratio (goal: at most 1.5x).
//
// Usage, after a build (from the repository root):
//   BRISVALE_BINARY=build/brisvale xvfb-run -a node bench/screens.mjs [rounds]
// Add a screen with one line in SCREENS: its address, what marks it fully drawn, its reads.
import { launch } from "../tests/e2e/harness.mjs";
import { loadLargeLedger } from "../tests/e2e/largeLedger.mjs";
import { appShown, createLedger, lockNow, PASSWORD, reload, unlock } from "../tests/e2e/seed.mjs";

// What the portfolio, its growth tracks and the cash sources read: every screen built on
// usePortfolio / useGrowthTracks needs these rows.
const PORTFOLIO_READS = [
  "SELECT * FROM members ORDER BY sort, id",
  "SELECT i.*, s.category AS mf_category FROM instruments i LEFT JOIN mf_schemes s ON s.code = i.amfi_code",
  "SELECT * FROM transactions ORDER BY date, id",
  "SELECT instrument_id, date, close, prev_close, source, fetched_at FROM (SELECT *, ROW_NUMBER() OVER (PARTITION BY instrument_id ORDER BY date DESC) AS rn FROM prices) WHERE rn <= 2",
  "SELECT currency, rate_to_inr, date FROM fx_rates f WHERE date = (SELECT max(date) FROM fx_rates g WHERE g.currency = f.currency)",
  "SELECT * FROM assets ORDER BY id",
  "SELECT * FROM documents ORDER BY created_at DESC",
  "SELECT folio, isin, member_id, nominees FROM folios",
  "SELECT * FROM notes",
  "SELECT key, value FROM settings",
  "SELECT * FROM snapshots WHERE date >= date('now', '-6 years') ORDER BY date",
  "SELECT key, date, value FROM history ORDER BY key, date",
  "SELECT * FROM property_entries ORDER BY date, id",
  "SELECT * FROM property_values ORDER BY date",
  "SELECT * FROM income ORDER BY member_id, id",
  "SELECT * FROM sips ORDER BY id",
];

const SCREENS = [
  { name: "Overview", path: "/", ready: "[data-overview=ready]", reads: PORTFOLIO_READS },
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Marks, in the page, when the application frame appears (the route change out of the lock
// screen) and when the screen is fully drawn and painted (two frames later).
const WATCH = `
  window.__bench = { start: null, ready: null, painted: null };
  const ready = arguments[0];
  const look = () => {
    const b = window.__bench;
    if (b.start === null && document.querySelector("nav[aria-label=Main]")) b.start = performance.now();
    if (b.start !== null && b.ready === null && document.querySelector(ready)) {
      b.ready = performance.now();
      requestAnimationFrame(() => requestAnimationFrame(() => { b.painted = performance.now(); }));
      observer.disconnect();
    }
  };
  const observer = new MutationObserver(look);
  observer.observe(document.documentElement, { childList: true, subtree: true, attributes: true });
`;

const READ = `
  const [sqls, done] = arguments;
  const t = performance.now();
  Promise.all(sqls.map((sql) => window.__BRISVALE_IPC__.invoke("db_query", { sql, params: [] })))
    .then((sets) => done({ ms: performance.now() - t, rows: sets.reduce((s, r) => s + r.length, 0) }), (e) => done({ error: String(e) }));
`;

async function paintedAfterUnlock(app, screen) {
  await lockNow(app);
  await app.exec("location.hash = arguments[0]", screen.path);
  await app.exec(WATCH, screen.ready);
  await unlock(app, PASSWORD);
  for (;;) {
    const b = await app.exec("return window.__bench");
    if (b.painted !== null) return b.painted - b.start;
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function readTime(app, reads) {
  const r = await app.execAsync(READ, reads);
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
  console.log(`ledger: ${counts.transactions} transactions, ${counts.instruments} holdings, ${counts.assets} assets, ${counts.history} history rows`);
  for (const screen of SCREENS) {
    // A first pass warms the program and lets the start-up refresh settle.
    await paintedAfterUnlock(app, screen);
    const painted = [];
    const read = [];
    let rows = 0;
    for (let i = 0; i < rounds; i++) {
      painted.push(await paintedAfterUnlock(app, screen));
      const r = await readTime(app, screen.reads);
      read.push(r.ms);
      rows = r.rows;
    }
    const p = median(painted);
    const q = median(read);
    console.log(
      `${screen.name.padEnd(12)} painted ${p.toFixed(0).padStart(6)} ms after unlock · reading its ${rows} rows ${q.toFixed(0).padStart(6)} ms · ${(p / q).toFixed(2)}x (goal 1.5x)`,
    );
  }
} finally {
  await app.quit();
}
