// A query's reply into the page, against its floor. The subject: db_query of 10,000 rows x 10
// columns in the real window, from the call until the page holds the rows (statement run, reply
// written, sent and parsed). The floor: a bare WebKitGTK window answering a message with the
// same reply text, parsed with JSON.parse in a bare page (bench/ipc_anchor.cpp). Both time
// their round trips in the page; rounds alternate between them, and each round's ratio is kept
// beside the medians so drift of a shared machine shows.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { launch } from "../tests/e2e/harness.mjs";

const anchor = process.env.IPC_ANCHOR;
const rounds = Number(process.env.REPLY_ROUNDS ?? 7);
const calls = 15;
const warm = 5;

// Floats that are not whole numbers, so the page's JSON.stringify of the rows gives exactly
// the bytes the native side wrote (the floor then answers with the very same text).
const CREATE =
  "CREATE TABLE bench (a INTEGER, b REAL, c TEXT, d INTEGER, e REAL, f TEXT, g INTEGER, h TEXT, i REAL, j TEXT)";
const FILL =
  "INSERT INTO bench WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10000) " +
  "SELECT x, x + 0.25, 'name ' || x, x * 1000003, x + 0.5, '2024-01-' || (x % 18 + 10), x % 5, " +
  "'HDFC Flexi Cap Fund - Direct Growth', x + 0.125, NULL FROM n";
const QUERY = "SELECT * FROM bench";

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function runAnchor(file) {
  return new Promise((resolve, reject) => {
    const child = spawn(anchor, [file, String(warm), String(calls)], { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    child.stdout.on("data", (d) => (out += d));
    child.stderr.on("data", (d) => (err += d));
    child.once("exit", (code) => {
      try {
        resolve(JSON.parse(out));
      } catch {
        reject(new Error(`anchor exited (${code}) without its times\n${err}`));
      }
    });
  });
}

const app = await launch();
const dir = mkdtempSync(join(tmpdir(), "brisvale-reply-"));
try {
  await app.ok("vault_create", { password: "a quiet river at dawn" });
  await app.ok("db_execute", { sql: CREATE, params: [] });
  await app.ok("db_execute", { sql: FILL, params: [] });
  const text = await app.execAsync(
    `const done = arguments[0];
     window.__BRISVALE_IPC__.invoke("db_query", { sql: ${JSON.stringify(QUERY)}, params: [] })
       .then((rows) => done('{"ok":true,"value":' + JSON.stringify(rows) + "}"), (e) => done(String(e)));`,
  );
  if (!text.startsWith('{"ok":true')) throw new Error(`the query failed: ${text}`);
  const file = join(dir, "reply.json");
  writeFileSync(file, text);

  const subjectRound = () =>
    app.execAsync(
      `const [sql, warm, calls, done] = arguments;
       const ipc = window.__BRISVALE_IPC__;
       (async () => {
         const times = [];
         let rows = 0;
         for (let i = 0; i < warm + calls; i++) {
           const t0 = performance.now();
           const value = await ipc.invoke("db_query", { sql, params: [] });
           const ms = performance.now() - t0;
           if (i >= warm) times.push(ms);
           rows = value.length;
         }
         done({ times, rows });
       })().catch((e) => done({ error: String(e) }));`,
      QUERY,
      warm,
      calls,
    );

  const subject = [];
  const floor = [];
  const paired = [];
  for (let r = 0; r < rounds; r++) {
    const order = r % 2 ? ["floor", "subject"] : ["subject", "floor"];
    const got = {};
    for (const who of order) got[who] = who === "subject" ? await subjectRound() : await runAnchor(file);
    if (got.subject.error) throw new Error(got.subject.error);
    if (got.subject.rows !== 10000 || got.floor.rows !== 10000) throw new Error("not 10,000 rows");
    subject.push(...got.subject.times);
    floor.push(...got.floor.times);
    paired.push(median(got.subject.times) / median(got.floor.times));
  }
  const s = median(subject);
  const f = median(floor);
  console.log(`reply into the page: 10,000 x 10 rows, ${text.length} bytes of reply text`);
  console.log(`${rounds} alternating rounds of ${calls} calls each (after ${warm} untimed), per call (ms)`);
  console.log(`  db_query in the window  median ${s.toFixed(2).padStart(7)}`);
  console.log(`  bare message + JSON.parse median ${f.toFixed(2).padStart(7)}`);
  console.log(`  ratio ${(s / f).toFixed(2)}x (goal at most 1.3x); per round ${paired.map((x) => x.toFixed(2)).join(" ")}`);
} finally {
  rmSync(dir, { recursive: true, force: true });
  await app.quit();
}
