/**
 * A small family ledger for the portfolio, growth and cash-flow tests:
 * Ravi (1) and Meera (2); a fund bought once and then by monthly SIP, a
 * share with a split, a dividend and a sale, two FDs (one cumulative, one
 * paying monthly), a PPF, a flat with its home loan, a term policy, salary
 * and rent. The figures each test expects are worked out beside it.
 */
import type Database from "better-sqlite3";

export const AS_OF = "2025-06-30";

export function seedFamily(db: Database.Database): void {
  const run = (sql: string, ...params: unknown[]) => db.prepare(sql).run(...params);
  const json = (v: unknown) => JSON.stringify(v);

  run("INSERT INTO members(id, name, relation, sort) VALUES (1, 'Ravi', 'self', 1), (2, 'Meera', 'spouse', 2)");

  // The fund: 1,000 units at 10 on 1 Jul 2024, then ₹6,000 a month at 12 (500 units) from January to June 2025.
  run("INSERT INTO mf_schemes(code, name, category) VALUES ('100', 'Alpha Flexi Cap Fund - Direct Growth', 'Equity Scheme - Flexi Cap Fund')");
  run("INSERT INTO instruments(id, kind, name, isin, amfi_code) VALUES (1, 'mf', 'Alpha Flexi Cap Fund - Direct Growth', 'INF000A01010', '100')");
  const txn = db.prepare(
    "INSERT INTO transactions(instrument_id, member_id, folio, date, type, units, price, amount_minor, source, source_ref) VALUES (?,?,?,?,?,?,?,?,?,?)",
  );
  txn.run(1, 1, "F1", "2024-07-01", "buy", 1000, 10, 1_000_000, "cas", "cas:a");
  for (let m = 1; m <= 6; m++) {
    const date = `2025-0${m}-01`;
    txn.run(1, 1, "F1", date, "sip", 500, 12, 600_000, "sip", `sip:1:${date}`);
  }
  run(
    "INSERT INTO sips(id, instrument_id, member_id, folio, amount, frequency, day, start, status, generated_through) VALUES (1, 1, 1, 'F1', 6000, 'monthly', 1, '2025-01-01', 'active', '2025-06-29')",
  );

  // The share: 100 at 1,000; a 1:1 split; a ₹2,000 dividend; 50 sold at 600.
  run("INSERT INTO instruments(id, kind, name, isin, symbol, exchange) VALUES (2, 'stock', 'Infosys Ltd', 'INE009A01021', 'INFY.NS', 'NSE')");
  txn.run(2, 2, null, "2024-06-30", "buy", 100, 1000, 10_000_000, "manual", null);
  txn.run(2, 2, null, "2024-09-02", "split", 100, 0, 0, "manual", null);
  txn.run(2, 2, null, "2024-12-31", "dividend", 0, null, -200_000, "manual", null);
  txn.run(2, 2, null, "2025-03-31", "sell", -50, 600, -3_000_000, "manual", null);

  const price = db.prepare("INSERT INTO prices(instrument_id, date, close, prev_close, source) VALUES (?,?,?,?,?)");
  price.run(1, "2025-06-01", 13, null, "AMFI");
  price.run(1, "2025-06-26", 14.5, null, "AMFI");
  price.run(1, "2025-06-27", 15, 14.5, "AMFI");
  price.run(2, "2025-06-26", 640, null, "Yahoo");
  price.run(2, "2025-06-27", 650, 640, "Yahoo");
  // Month-end history of the fund only; the share has none.
  run("INSERT INTO history(key, date, value) VALUES ('i:1', '2025-04-30', 13), ('i:1', '2025-05-31', 14)");

  const asset = db.prepare(
    "INSERT INTO assets(id, member_id, type, name, institution, currency, data, nominee, is_closed) VALUES (?,?,?,?,?, 'INR', ?, ?, 0)",
  );
  asset.run(
    1,
    1,
    "fd",
    "50100123456789",
    "HDFC Bank",
    json({ principal: 100000, rate: 7, start: "2024-07-01", maturity: "2025-07-01", compounding: "quarterly", day_count: "periodic", payout: "cumulative" }),
    "Meera",
  );
  asset.run(
    2,
    2,
    "fd",
    "Monthly income FD",
    "State Bank of India",
    json({ principal: 120000, rate: 8, start: "2025-01-15", maturity: "2026-01-15", payout: "payout", payout_freq: "monthly", day_count: "periodic" }),
    "Ravi",
  );
  asset.run(3, 1, "ppf", "PPF", "State Bank of India", json({ balance: 500000, as_of: "2025-03-31", contributed: 300000, opened: "2015-04-01", rate: 7.1 }), null);
  asset.run(
    4,
    1,
    "real_estate",
    "Whitefield flat",
    null,
    json({ ledger: 1, kind: "Apartment", use: "let_out", purchase_price: 5000000, purchase_date: "2020-01-15", current_value: 8000000, valued_on: "2025-03-31" }),
    null,
  );
  run("INSERT INTO property_entries(asset_id, date, kind, amount) VALUES (4, '2020-01-15', 'purchase', 5000000)");
  run("INSERT INTO property_values(asset_id, date, value, source) VALUES (4, '2025-03-31', 8000000, 'Broker quote')");
  asset.run(
    5,
    1,
    "loan",
    "Home loan",
    "SBI",
    json({ kind: "Home loan", principal: 4000000, rate: 8.5, start: "2020-02-15", months: 240, outstanding: 3200000, property_id: 4 }),
    null,
  );
  asset.run(
    6,
    1,
    "term",
    "Term plan",
    "HDFC Life",
    json({ sum_assured: 10000000, premium: 6000, frequency: "quarterly", next_due: "2025-06-10", start: "2020-06-10" }),
    "Meera",
  );

  run("INSERT INTO income(member_id, kind, name, amount, frequency, start) VALUES (2, 'salary', 'Salary', 150000, 'monthly', '2020-01-01')");
  run("INSERT INTO income(member_id, kind, name, amount, frequency, start, data) VALUES (1, 'rent', 'Whitefield rent', 25000, 'monthly', '2024-01-01', ?)", json({ property_id: 4 }));

  const doc = db.prepare("INSERT INTO documents(member_id, category, title, file_name, blob_id, expiry_date) VALUES (?,?,?,?,?,?)");
  doc.run(2, "id", "Passport", "passport.pdf", "b1", "2025-08-01");
  doc.run(1, "insurance", "Car insurance", "car.pdf", "b2", "2025-05-15");
  doc.run(1, "legal", "Will", "will.pdf", "b3", null);

  run("INSERT INTO folios(folio, isin, member_id, nominees) VALUES ('F1', 'INF000A01010', 1, '[\"Meera\"]')");

  // The consolidated statement is three months old; the later NPS and deposit-list imports do not make it fresh.
  run("INSERT INTO imports(file_name, format, imported_at) VALUES ('cas.pdf', 'CAMS_KFIN', '2025-04-01 09:00:00')");
  run("INSERT INTO imports(file_name, format, imported_at) VALUES ('nps.pdf', 'NPS', '2025-06-20 09:00:00')");
  run("INSERT INTO imports(file_name, format, imported_at) VALUES ('fds.csv', 'FD', '2025-06-21 09:00:00')");

  const setting = db.prepare("INSERT INTO settings(key, value) VALUES (?, ?)");
  setting.run("prices_updated_at", "2025-06-30T04:00:00.000Z");
  setting.run("last_backup_at", "2025-06-20T10:00:00+00:00");

  const snap = db.prepare("INSERT INTO snapshots(date, member_id, assets, liabilities, invested) VALUES (?,?,?,?,?)");
  snap.run("2025-05-20", 0, 8_500_000, 3_250_000, 5_000_000);
  snap.run("2025-05-31", 0, 8_800_000, 3_230_000, 5_000_000);
  snap.run("2025-06-25", 0, 8_900_000, 3_210_000, 5_000_000);
}
