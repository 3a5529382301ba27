// Ledgers for end-to-end flows: made and opened through the real vault commands, filled
// through the real SQL bridge (db_batch, every value bound), so a flow starts from the state
// it needs in a second instead of clicking through forms it does not test.
import { until, xq } from "./harness.mjs";

export const PASSWORD = "a quiet river at dawn";

export const FAMILY = [
  { name: "Asha Rao", relation: "Self" },
  { name: "Vikram Rao", relation: "Spouse" },
];

const COLORS = ["#102A23", "#087F5B", "#3B6FC4", "#8064B5", "#B78122", "#64748B"];
const SETTING =
  "INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
const NAME = /^[a-z_][a-z0-9_]*$/;

/** Waits for the unlocked application's frame (the sidebar's navigation). */
export function appShown(app, limitMs = 60000) {
  return until("the unlocked application", () => app.exec("return !!document.querySelector('nav[aria-label=Main]')"), limitMs);
}

/** Reloads the page, which asks the vault again and so shows what the ledger now holds. */
export async function reload(app) {
  await app.exec("window.__beforeReload = true; location.reload()");
  await until("the page after reload", () =>
    app.exec(
      "return !window.__beforeReload && document.readyState === 'complete' && !!window.__BRISVALE_IPC__ && !!document.querySelector('#root > *')",
    ),
  );
}

/**
 * Rows into a table in one transaction; gives the new ids in order. `ifAbsent`: a row whose key is
 * taken already is left out rather than failing the rest.
 */
export async function insert(app, table, rows, { ifAbsent = false } = {}) {
  if (!NAME.test(table)) throw new Error(`not a table name: ${table}`);
  if (!rows.length) return [];
  const statements = rows.map((row) => {
    const cols = Object.keys(row);
    for (const c of cols) if (!NAME.test(c)) throw new Error(`not a column name: ${c}`);
    const values = cols.map((c) => {
      const v = row[c];
      return v !== null && typeof v === "object" ? JSON.stringify(v) : v;
    });
    return { sql: `INSERT${ifAbsent ? " OR IGNORE" : ""} INTO ${table}(${cols.join(", ")}) VALUES(${cols.map(() => "?").join(", ")})`, params: values };
  });
  const results = await app.ok("db_batch", { statements });
  return results.map((r) => r.last_insert_id);
}

export function query(app, sql, params = []) {
  return app.ok("db_query", { sql, params });
}

export function setSettings(app, settings) {
  return app.ok("db_batch", {
    statements: Object.entries(settings).map(([k, v]) => ({ sql: SETTING, params: [k, v] })),
  });
}

/**
 * A new ledger with its family, as the first run leaves it, then the application shown.
 * Gives the members {id, name} in order and the recovery key.
 */
export async function createLedger(app, { password = PASSWORD, family = "Rao Family", people = FAMILY } = {}) {
  const recoveryKey = await app.ok("vault_create", { password });
  await app.ok("db_batch", {
    statements: [
      { sql: SETTING, params: ["family_name", family] },
      ...people.map((p, i) => ({
        sql: "INSERT INTO members(name, relation, color, sort) VALUES (?,?,?,?)",
        params: [p.name, p.relation, COLORS[i % COLORS.length], i],
      })),
      { sql: SETTING, params: ["autolock_minutes", "10"] },
    ],
  });
  await reload(app);
  await appShown(app);
  const members = await query(app, "SELECT id, name FROM members ORDER BY sort, id");
  return { recoveryKey, members };
}

/** Locks through the sidebar's button and waits for the lock screen. */
export async function lockNow(app) {
  await app.press("Lock now");
  await app.waitText("Welcome back");
}

/** Unlocks through the lock screen as a person does. */
export async function unlock(app, password = PASSWORD) {
  const field = `//*[@id=string(//label[normalize-space()=${xq("Master password")}]/@for)]`;
  await app.type(field, `${password}\uE007`);
  await appShown(app);
}

/** Goes to a page address (the part after "#"). */
export async function go(app, path) {
  await app.exec("location.hash = arguments[0]", path);
}

// ---- a small filled ledger

let seq = 0;
const isin = () => `INE${String(++seq).padStart(8, "0")}0`.slice(0, 12);

/** A listed share with one purchase and today's price, for a member. */
export async function addShare(app, { member, name, symbol, units, price, buyPrice = price, date = "2023-04-10", priceDate }) {
  const [id] = await insert(app, "instruments", [{ kind: "stock", name, symbol, isin: isin(), exchange: "NSE", currency: "INR", country: "IN" }]);
  await insert(app, "transactions", [
    { instrument_id: id, member_id: member, date, type: "buy", units, price: buyPrice, amount_minor: Math.round(units * buyPrice * 100), source: "manual" },
  ]);
  // The unlock's price refresh can find the new share between these inserts and store today's
  // quote first; the price this ledger is seeded with is the one that stands.
  await app.ok("db_batch", {
    statements: [
      {
        sql:
          "INSERT INTO prices(instrument_id, date, close, source) VALUES (?,?,?, 'Yahoo')\n" +
          "ON CONFLICT(instrument_id, date) DO UPDATE SET close = excluded.close, source = excluded.source",
        params: [id, priceDate ?? new Date().toISOString().slice(0, 10), price],
      },
    ],
  });
  return id;
}

/** A manual holding (deposit, savings, property, loan, policy ...) with its data. */
export async function addAsset(app, { member, type, name, data = {}, institution = null }) {
  const [id] = await insert(app, "assets", [{ member_id: member, type, name, institution, data }]);
  return id;
}
