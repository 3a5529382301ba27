// The generated large ledger (20 years, 5 members, 300 holdings with 30,000 transactions,
// 72,480 month-end history rows, 200 deposits, 20 loans, 10 properties) in the real window:
// the page's own generator fills an in-memory copy of the schema, a family member and the
// deposits, properties and loans it lacks are added here, and the rows go into the open
// ledger through db_batch in a few large multi-row inserts.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const frontend = fileURLToPath(new URL("../../frontend/", import.meta.url));
const require = createRequire(`${frontend}package.json`);

// Parents before children, so every foreign key finds its row.
const TABLES = ["members", "mf_schemes", "instruments", "transactions", "prices", "fx_rates", "history", "assets", "property_entries", "property_values", "income", "sips", "settings"];
const MAX_PARAMS = 900;
const PARAMS_PER_BATCH = 60000;

/** The generated ledger's rows, table by table. */
export async function generatedRows() {
  const { createJiti } = require("jiti");
  globalThis.window ??= globalThis;
  const jiti = createJiti(`${frontend}package.json`, { alias: { "@": `${frontend}src` } });
  const { generateLargeLedger } = await jiti.import(`${frontend}src/test/portfolioBench.ts`);
  const { openLedger } = await jiti.import(`${frontend}src/test/fakeShell.ts`);
  const db = openLedger();
  generateLargeLedger(db);
  widen(db);
  const out = {};
  for (const table of TABLES) out[table] = db.prepare(`SELECT * FROM ${table}`).all();
  db.close();
  return out;
}

const ymd = (y, m, d) => `${y}-${String(m).padStart(2, "0")}-${String(d).padStart(2, "0")}`;

// To the generator's 4 members, 50 deposits and 3 properties with a home loan each: a fifth
// member, 150 more deposits, 7 more properties with their home loans and 10 other loans.
function widen(db) {
  const run = (sql, ...p) => db.prepare(sql).run(...p);
  run("INSERT INTO members(id, name, sort) VALUES (5, 'Member 5', 5)");
  const asset = db.prepare("INSERT INTO assets(id, member_id, type, name, institution, data, nominee) VALUES (?,?,?,?,?,?,?)");
  for (let d = 51; d <= 200; d++) {
    const start = ymd(2016 + (d % 9), 1 + (d % 12), 1 + (d % 27));
    const maturity = ymd(2016 + (d % 9) + 3 + (d % 4), 1 + (d % 12), 1 + (d % 27));
    const data = { principal: 50000 + d * 1000, rate: 6 + (d % 5) * 0.4, start, maturity, compounding: "quarterly", payout: d % 5 ? "cumulative" : "payout", payout_freq: "quarterly", history: [] };
    asset.run(1000 + d, (d % 5) + 1, "fd", `FD ${d}`, d % 2 ? "HDFC Bank" : "State Bank of India", JSON.stringify(data), "Nominee");
  }
  for (let p = 3; p < 10; p++) {
    const id = 100 + p;
    const bought = ymd(2008 + p, 1 + p, 15);
    asset.run(id, (p % 5) + 1, "real_estate", `Flat ${p}`, null, JSON.stringify({ ledger: 1, purchase_price: 4e6 + p * 1e5, purchase_date: bought, current_value: 8e6, valued_on: "2025-03-31" }), null);
    run("INSERT INTO property_entries(asset_id, date, kind, amount) VALUES (?, ?, 'purchase', ?)", id, bought, 4e6 + p * 1e5);
    run("INSERT INTO property_entries(asset_id, date, kind, amount, frequency) VALUES (?, ?, 'maintenance', 3000, 'monthly')", id, bought);
    run("INSERT INTO property_values(asset_id, date, value) VALUES (?, '2025-03-31', 8000000)", id);
    asset.run(200 + p, (p % 5) + 1, "loan", `Home loan ${p}`, "SBI", JSON.stringify({ kind: "Home loan", principal: 3e6, rate: 8.5, start: ymd(2008 + p, 2 + p, 15), months: 240, property_id: id }), null);
  }
  for (let l = 0; l < 10; l++) {
    asset.run(220 + l, (l % 5) + 1, "loan", `Car loan ${l}`, "HDFC Bank", JSON.stringify({ kind: "Car loan", principal: 8e5, rate: 9.5, start: ymd(2021 + (l % 4), 1 + l, 5), months: 60 }), null);
  }
}

function statements(table, rows) {
  if (!rows.length) return [];
  const cols = Object.keys(rows[0]);
  const per = Math.max(1, Math.floor(MAX_PARAMS / cols.length));
  const out = [];
  for (let i = 0; i < rows.length; i += per) {
    const chunk = rows.slice(i, i + per);
    const one = `(${cols.map(() => "?").join(",")})`;
    out.push({
      sql: `INSERT INTO ${table}(${cols.join(",")}) VALUES ${chunk.map(() => one).join(",")}`,
      params: chunk.flatMap((r) => cols.map((c) => (typeof r[c] === "bigint" ? Number(r[c]) : r[c]))),
    });
  }
  return out;
}

/** Loads the generated ledger into the open (empty) ledger of the window; gives the row counts. */
export async function loadLargeLedger(app) {
  const rows = await generatedRows();
  let batch = [];
  let params = 0;
  const flush = async () => {
    if (batch.length) await app.ok("db_batch", { statements: batch });
    batch = [];
    params = 0;
  };
  for (const table of TABLES) {
    for (const s of statements(table, rows[table])) {
      if (params + s.params.length > PARAMS_PER_BATCH) await flush();
      batch.push(s);
      params += s.params.length;
    }
  }
  await flush();
  return Object.fromEntries(TABLES.map((t) => [t, rows[t].length]));
}
