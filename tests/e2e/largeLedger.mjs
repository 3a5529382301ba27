// The generated large ledger (20 years, 4 members, 300 holdings with 30,000 transactions,
// month-end history, 50 deposits, 3 properties with loans) in the real window: the page's
// own generator fills an in-memory copy of the schema, and its rows go into the open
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
  const out = {};
  for (const table of TABLES) out[table] = db.prepare(`SELECT * FROM ${table}`).all();
  db.close();
  return out;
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
