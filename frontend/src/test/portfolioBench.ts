/**
 * How long the portfolio model and the growth tables take on a large
 * ledger, next to the time of only reading its rows through the SQL
 * harness. Run with `node scripts/portfolio-bench.mjs` from frontend/.
 *
 * The ledger: 20 years, 4 members, 300 holdings (200 funds, 90 Indian and
 * 10 US shares) with 30,000 transactions and month-end history, 50 fixed
 * deposits (some renewed), 3 properties each with a home loan, PPF and EPF.
 */
import type Database from "better-sqlite3";
import { loadLedgerSnapshot } from "@/data/portfolio";
import { readHistory } from "@/data/historyRebuild";
import { loadPropertyParts } from "@/data/property";
import { addDays, addMonths } from "@/engines/dates";
import { growthTracks, monthRows, withLiabilities, yearRows } from "@/engines/growth";
import { buildPortfolio } from "@/engines/portfolio";
import { installFakeShell, openLedger, sqlHandlers } from "./fakeShell";

const TODAY = "2025-12-10";
const FIRST = "2006-01-01";

export function generateLargeLedger(db: Database.Database): void {
  const run = (sql: string, ...p: unknown[]) => db.prepare(sql).run(...p);
  db.exec("BEGIN");
  for (let m = 1; m <= 4; m++) run("INSERT INTO members(id, name, sort) VALUES (?,?,?)", m, `Member ${m}`, m);
  const instrument = db.prepare("INSERT INTO instruments(id, kind, name, isin, amfi_code, symbol, currency) VALUES (?,?,?,?,?,?,?)");
  const scheme = db.prepare("INSERT INTO mf_schemes(code, name, category) VALUES (?,?,?)");
  const txn = db.prepare(
    "INSERT INTO transactions(instrument_id, member_id, folio, date, type, units, price, amount_minor, source) VALUES (?,?,?,?,?,?,?,?, 'manual')",
  );
  const price = db.prepare("INSERT INTO prices(instrument_id, date, close, prev_close, source) VALUES (?,?,?,?,?)");
  const history = db.prepare("INSERT INTO history(key, date, value) VALUES (?,?,?)");
  for (let i = 1; i <= 300; i++) {
    const fund = i <= 200;
    const usd = i > 290;
    if (fund) scheme.run(String(100000 + i), `Fund ${i}`, i % 3 ? "Equity Scheme - Flexi Cap Fund" : "Debt Scheme - Short Duration Fund");
    instrument.run(i, fund ? "mf" : "stock", `${fund ? "Fund" : "Share"} ${i}`, `INE${String(i).padStart(9, "0")}`, fund ? String(100000 + i) : null, fund ? null : `SH${i}${usd ? "" : ".NS"}`, usd ? "USD" : "INR");
    const member = (i % 4) + 1;
    // 100 transactions over 20 years: monthly-ish buys, a sale every tenth, a dividend every twentieth.
    for (let k = 0; k < 100; k++) {
      const date = addMonths(FIRST, Math.floor((k * 239) / 99)).slice(0, 8) + String(1 + (i % 27)).padStart(2, "0");
      const nav = 10 + k * 0.5 + (i % 7);
      if (k % 20 === 19) txn.run(i, member, "F1", date, "dividend", 0, null, -Math.round(nav * 100 * 5));
      else if (k % 10 === 9) txn.run(i, member, "F1", date, "sell", -20, nav, -Math.round(nav * 20 * 100));
      else txn.run(i, member, "F1", date, "buy", 50, nav, Math.round(nav * 50 * 100));
    }
    price.run(i, "2025-12-08", 70 + (i % 7), 69, "bench");
    price.run(i, "2025-12-09", 71 + (i % 7), 70 + (i % 7), "bench");
    for (let mo = 0; mo < 240; mo++) {
      history.run(`i:${i}`, addDays(addMonths("2006-01-01", mo + 1), -1), 10 + mo * 0.25 + (i % 7));
    }
  }
  run("INSERT INTO fx_rates(currency, date, rate_to_inr) VALUES ('USD', '2025-12-09', 88)");
  for (let mo = 0; mo < 240; mo++) {
    history.run("fx:USD", addMonths("2006-01-31", mo), 45 + mo * 0.18);
    history.run("gold:usd_oz", addMonths("2006-01-31", mo), 600 + mo * 10);
  }
  const asset = db.prepare("INSERT INTO assets(id, member_id, type, name, institution, data, nominee) VALUES (?,?,?,?,?,?,?)");
  for (let d = 1; d <= 50; d++) {
    const start = addMonths("2015-01-10", d * 2);
    const history = d % 3 === 0 ? [{ principal: 100000, rate: 7, start: addMonths(start, -36), maturity: start, maturity_value: 123000, renewed_on: start }] : [];
    const data = { principal: 100000 + d * 1000, rate: 6 + (d % 4) * 0.5, start, maturity: addMonths(start, 60 + d), compounding: "quarterly", payout: d % 5 ? "cumulative" : "payout", payout_freq: "quarterly", history };
    asset.run(d, (d % 4) + 1, "fd", `FD ${d}`, d % 2 ? "HDFC Bank" : "State Bank of India", JSON.stringify(data), "Nominee");
  }
  for (let p = 0; p < 3; p++) {
    const id = 100 + p;
    const bought = addMonths("2010-06-15", p * 30);
    asset.run(id, p + 1, "real_estate", `Flat ${p}`, null, JSON.stringify({ ledger: 1, purchase_price: 5e6, purchase_date: bought, current_value: 9e6, valued_on: "2025-03-31" }), null);
    run("INSERT INTO property_entries(asset_id, date, kind, amount) VALUES (?, ?, 'purchase', 5000000)", id, bought);
    run("INSERT INTO property_entries(asset_id, date, kind, amount, frequency) VALUES (?, ?, 'maintenance', 3000, 'monthly')", id, bought);
    run("INSERT INTO property_values(asset_id, date, value) VALUES (?, '2025-03-31', 9000000)", id);
    asset.run(200 + p, p + 1, "loan", `Home loan ${p}`, "SBI", JSON.stringify({ kind: "Home loan", principal: 4e6, rate: 8.5, start: addMonths(bought, 1), months: 240, property_id: id }), null);
    run("INSERT INTO income(member_id, kind, name, amount, start, data) VALUES (?, 'rent', ?, 25000, ?, ?)", p + 1, `Rent ${p}`, bought, JSON.stringify({ property_id: id }));
  }
  asset.run(300, 1, "ppf", "PPF", "SBI", JSON.stringify({ balance: 1500000, as_of: "2025-03-31", contributed: 900000, opened: "2010-04-01" }), null);
  asset.run(301, 2, "epf", "EPF", "Employer", JSON.stringify({ balance: 2500000, as_of: "2025-03-31" }), null);
  db.exec("COMMIT");
}

async function timed<T>(fn: () => Promise<T> | T, rounds: number): Promise<{ ms: number; value: T }> {
  let value = await fn();
  const start = performance.now();
  for (let i = 0; i < rounds; i++) value = await fn();
  return { ms: (performance.now() - start) / rounds, value };
}

export async function runPortfolioBench(rounds = 5): Promise<void> {
  const db = openLedger();
  generateLargeLedger(db);
  installFakeShell(sqlHandlers(db));
  const count = (table: string) => (db.prepare(`SELECT count(*) AS n FROM ${table}`).get() as { n: number }).n;

  const read = await timed(() => Promise.all([loadLedgerSnapshot(), readHistory(), loadPropertyParts()]), rounds);
  const [snapshot, history, properties] = read.value;
  // Each round works from a copy of the read, as from a fresh read: the engines keep what they built per read.
  const model = await timed(() => buildPortfolio({ ...snapshot }, null, TODAY), rounds);
  const tables = await timed(() => {
    const tracks = growthTracks({ ...snapshot }, history, null, TODAY, properties);
    const owned = tracks.filter((t) => !t.liability);
    const owed = tracks.filter((t) => t.liability);
    return { years: withLiabilities(yearRows(owned, "fy", TODAY), owed), months: monthRows(owned, owed, 12, TODAY) };
  }, rounds);

  const total = model.ms + tables.ms;
  console.log(`ledger: ${count("transactions")} transactions, ${count("instruments")} holdings, ${count("assets")} assets, ${count("history")} history rows`);
  console.log(`read rows through the SQL harness: ${read.ms.toFixed(1)} ms`);
  console.log(`portfolio model:                   ${model.ms.toFixed(1)} ms = ${(model.ms / read.ms).toFixed(2)}x the reading (net worth ${Math.round(model.value.totals.netWorth)})`);
  console.log(`growth tracks and tables:          ${tables.ms.toFixed(1)} ms (${tables.value.years.length} years, ${tables.value.months.length} months)`);
  console.log(`model + tables:                    ${total.toFixed(1)} ms = ${(total / read.ms).toFixed(2)}x the reading`);
}
