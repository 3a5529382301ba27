// The generated large ledger (20 years, 5 members, 300 holdings with 30,000 transactions,
// 72,480 month-end history rows, 200 deposits, 20 loans, 10 properties) in the real window:
// the page's own generator fills an in-memory copy of the schema, a family member and the
// deposits, properties and loans it lacks are added here, and the rows go into the open
// ledger through db_batch in a few large multi-row inserts.
//
// A larger ledger (100 transactions a holding, so a multiple of 100) grows the way a family's
// ledger grows: more holdings, each a copy of one of the first 300 under a name, codes and a
// holder of its own, with its transactions, prices and month-end history; deposits, properties
// with their home loans and rents, and other loans in proportion. The family stays five people.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const frontend = fileURLToPath(new URL("../../frontend/", import.meta.url));
const require = createRequire(`${frontend}package.json`);

// Parents before children, so every foreign key finds its row.
const TABLES = ["members", "mf_schemes", "instruments", "transactions", "prices", "fx_rates", "history", "assets", "property_entries", "property_values", "income", "sips", "settings"];
const MAX_PARAMS = 900;
const PARAMS_PER_BATCH = 60000;

/** Transactions in the ledger the e2e flows use. */
export const LARGE = 30000;
const PER_HOLDING = 100;
const FIRST_HOLDINGS = LARGE / PER_HOLDING;

/** The generated ledger's rows, table by table, with `transactions` transactions. */
export async function generatedRows(transactions = LARGE) {
  if (!Number.isInteger(transactions / PER_HOLDING) || transactions < LARGE) {
    throw new Error(`a generated ledger has a multiple of ${PER_HOLDING} transactions, at least ${LARGE}: ${transactions}`);
  }
  const scale = transactions / LARGE;
  const { createJiti } = require("jiti");
  globalThis.window ??= globalThis;
  const jiti = createJiti(`${frontend}package.json`, { alias: { "@": `${frontend}src` } });
  const { generateLargeLedger } = await jiti.import(`${frontend}src/test/portfolioBench.ts`);
  const { openLedger } = await jiti.import(`${frontend}src/test/fakeShell.ts`);
  const db = openLedger();
  generateLargeLedger(db);
  widen(db, scale);
  const out = {};
  for (const table of TABLES) out[table] = db.prepare(`SELECT * FROM ${table}`).all();
  db.close();
  moreHoldings(out, transactions / PER_HOLDING);
  return out;
}

const ymd = (y, m, d) => `${y}-${String(m).padStart(2, "0")}-${String(d).padStart(2, "0")}`;

// To the generator's 4 members, 50 deposits and 3 properties with a home loan and a rent each: a
// fifth member and, at the e2e size, 150 more deposits, 7 more properties with their home loans
// and 10 other loans; a larger ledger has these (and the rents) in proportion. The ids the e2e
// ledger uses stay; the rest sit in ranges of their own.
function widen(db, scale) {
  const run = (sql, ...p) => db.prepare(sql).run(...p);
  const deposits = Math.round(200 * scale);
  const properties = Math.round(10 * scale);
  const rents = Math.round(3 * scale);
  const carLoans = Math.round(10 * scale);
  const propertyId = (p) => (p < 10 ? 100 + p : 10000 + p);
  run("INSERT INTO members(id, name, sort) VALUES (5, 'Member 5', 5)");
  const asset = db.prepare("INSERT INTO assets(id, member_id, type, name, institution, data, nominee) VALUES (?,?,?,?,?,?,?)");
  for (let d = 51; d <= deposits; d++) {
    const start = ymd(2016 + (d % 9), 1 + (d % 12), 1 + (d % 27));
    const maturity = ymd(2016 + (d % 9) + 3 + (d % 4), 1 + (d % 12), 1 + (d % 27));
    const data = { principal: 50000 + d * 1000, rate: 6 + (d % 5) * 0.4, start, maturity, compounding: "quarterly", payout: d % 5 ? "cumulative" : "payout", payout_freq: "quarterly", history: [] };
    asset.run(1000 + d, (d % 5) + 1, "fd", `FD ${d}`, d % 2 ? "HDFC Bank" : "State Bank of India", JSON.stringify(data), "Nominee");
  }
  for (let p = 3; p < properties; p++) {
    const id = propertyId(p);
    const bought = ymd(2008 + (p % 10), 1 + (p % 10), 15);
    asset.run(id, (p % 5) + 1, "real_estate", `Flat ${p}`, null, JSON.stringify({ ledger: 1, purchase_price: 4e6 + p * 1e5, purchase_date: bought, current_value: 8e6, valued_on: "2025-03-31" }), null);
    run("INSERT INTO property_entries(asset_id, date, kind, amount) VALUES (?, ?, 'purchase', ?)", id, bought, 4e6 + p * 1e5);
    run("INSERT INTO property_entries(asset_id, date, kind, amount, frequency) VALUES (?, ?, 'maintenance', 3000, 'monthly')", id, bought);
    run("INSERT INTO property_values(asset_id, date, value) VALUES (?, '2025-03-31', 8000000)", id);
    asset.run(p < 10 ? 200 + p : 20000 + p, (p % 5) + 1, "loan", `Home loan ${p}`, "SBI", JSON.stringify({ kind: "Home loan", principal: 3e6, rate: 8.5, start: ymd(2008 + (p % 10), 2 + (p % 10), 15), months: 240, property_id: id }), null);
  }
  for (let p = 3; p < rents; p++) {
    run("INSERT INTO income(member_id, kind, name, amount, start, data) VALUES (?, 'rent', ?, 25000, ?, ?)", (p % 5) + 1, `Rent ${p}`, ymd(2008 + (p % 10), 1 + (p % 10), 15), JSON.stringify({ property_id: propertyId(p) }));
  }
  for (let l = 0; l < carLoans; l++) {
    asset.run(l < 10 ? 220 + l : 30000 + l, (l % 5) + 1, "loan", `Car loan ${l}`, "HDFC Bank", JSON.stringify({ kind: "Car loan", principal: 8e5, rate: 9.5, start: ymd(2021 + (l % 4), 1 + (l % 10), 5), months: 60 }), null);
  }
}

// Holdings beyond the first 300 in the rows already read: each copies one of the first 300, taken
// evenly along them so funds, Indian and US shares keep their mix, under its own name, codes and
// holder (all five members), its transactions on a day of the month of its own.
function moreHoldings(rows, holdings) {
  if (holdings <= FIRST_HOLDINGS) return;
  const byHolding = (list, key) => {
    const map = new Map();
    for (const r of list) {
      const k = key(r);
      if (!map.has(k)) map.set(k, []);
      map.get(k).push(r);
    }
    return map;
  };
  const instruments = new Map(rows.instruments.map((r) => [r.id, r]));
  const schemes = new Map(rows.mf_schemes.map((r) => [r.code, r]));
  const trades = byHolding(rows.transactions, (r) => r.instrument_id);
  const prices = byHolding(rows.prices, (r) => r.instrument_id);
  const months = byHolding(rows.history, (r) => r.key);
  let nextTrade = Math.max(...rows.transactions.map((r) => r.id)) + 1;
  for (let id = FIRST_HOLDINGS + 1; id <= holdings; id++) {
    const from = instruments.get(Math.floor(((id - FIRST_HOLDINGS - 1) * FIRST_HOLDINGS) / (holdings - FIRST_HOLDINGS)) + 1);
    const fund = from.kind === "mf";
    const code = fund ? String(100000 + id) : null;
    if (fund) rows.mf_schemes.push({ ...schemes.get(from.amfi_code), code, name: `Fund ${id}` });
    rows.instruments.push({
      ...from,
      id,
      name: `${fund ? "Fund" : "Share"} ${id}`,
      isin: `INE${String(id).padStart(9, "0")}`,
      amfi_code: code,
      symbol: fund ? null : `SH${id}${from.currency === "USD" ? "" : ".NS"}`,
    });
    const member = (id % 5) + 1;
    const day = String(1 + (id % 27)).padStart(2, "0");
    for (const t of trades.get(from.id)) rows.transactions.push({ ...t, id: nextTrade++, instrument_id: id, member_id: member, date: t.date.slice(0, 8) + day });
    for (const p of prices.get(from.id)) rows.prices.push({ ...p, instrument_id: id });
    for (const h of months.get(`i:${from.id}`)) rows.history.push({ ...h, key: `i:${id}` });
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
export async function loadLargeLedger(app, transactions = LARGE) {
  const rows = await generatedRows(transactions);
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
