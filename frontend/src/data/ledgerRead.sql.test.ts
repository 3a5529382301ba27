import type Database from "better-sqlite3";
import { dbQuery } from "@/bridge";
import type { TxnRow } from "@/engines/portfolio";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { loadLedgerSnapshot, transactionsAsked, TXN_COLUMNS, TXN_STARTS_SQL } from "./portfolio";

const WHOLE_SQL = `SELECT ${TXN_COLUMNS} FROM transactions ORDER BY date, id`;
// What tells a reply of a range of transactions from the other reads.
const isRange = (sql: unknown) => String(sql).startsWith(`SELECT ${TXN_COLUMNS} FROM transactions WHERE id >=`);

/**
 * 9,500 transactions whose ids run against their dates (a later id often has the earlier date,
 * many share a date), from a fixed seed so every run reads the same table.
 */
function seedTransactions(db: Database.Database, count = 9_500) {
  db.prepare("INSERT INTO members(id, name) VALUES (1, 'Asha')").run();
  for (let i = 1; i <= 5; i++) db.prepare("INSERT INTO instruments(id, kind, name) VALUES (?, 'mf', ?)").run(i, `Fund ${i}`);
  const txn = db.prepare("INSERT INTO transactions(id, instrument_id, member_id, date, type, units, price, amount_minor, note) VALUES (?,?,?,?,?,?,?,?,?)");
  let seed = 7;
  const next = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
  db.transaction(() => {
    for (let k = 0; k < count; k++) {
      const id = count * 3 - k * 3 + Math.floor(next() * 3);
      const date = `20${10 + Math.floor(next() * 15)}-0${1 + Math.floor(next() * 9)}-1${Math.floor(next() * 3)}`;
      txn.run(id, 1 + (k % 5), 1, date, k % 7 ? "buy" : "sell", next() * 100, 0.1 + 0.2 + k, Math.floor(next() * 1e7), k % 3 ? null : `note ${k}`);
    }
  })();
}

describe.skipIf(!haveSchema)("the transactions read in pieces", () => {
  const ledger = withLedger();
  const whole = () => dbQuery<TxnRow>(WHOLE_SQL);
  const wholeReads = () => ledger.shell.called("db_query").filter((c) => c.sql === WHOLE_SQL).length;

  /** Runs `write` once, just before the `nth` reply of a range is read (or before every one). */
  function writeBeforeRange(nth: number | "every", write: (db: Database.Database) => void) {
    const read = ledger.shell.handlers.db_query;
    let ranges = 0;
    ledger.shell.handlers.db_query = (args) => {
      if (isRange(args.sql) && (nth === "every" || ++ranges === nth)) write(ledger.db);
      return read(args);
    };
  }

  it("gives the very rows of one whole read, in its order, from replies of a few thousand rows", async () => {
    seedTransactions(ledger.db);
    const sizes: number[] = [];
    const read = ledger.shell.handlers.db_query;
    ledger.shell.handlers.db_query = (args) => {
      const rows = read(args) as unknown[];
      if (isRange(args.sql)) sizes.push(rows.length);
      return rows;
    };

    const { txns } = await loadLedgerSnapshot();

    expect(sizes.sort((a, b) => b - a)).toEqual([4000, 4000, 1500]);
    expect(wholeReads()).toBe(0);
    expect(txns).toStrictEqual(await whole());
  });

  it("keeps of each row only the columns the model reads, whichever way it was read", async () => {
    seedTransactions(ledger.db, 50);
    const columns = TXN_COLUMNS.split(", ");
    const { txns } = await loadLedgerSnapshot();
    expect(txns.map((t) => Object.keys(t))).toEqual(txns.map(() => columns));
    // A date outside printable ASCII has the table read whole.
    ledger.db.prepare("INSERT INTO transactions(id, instrument_id, member_id, date, type, note) VALUES (1, 1, 1, '2020-01-\u00e9', 'buy', 'typed')").run();
    const whole = (await loadLedgerSnapshot()).txns;
    expect(wholeReads()).toBe(1);
    expect(whole.map((t) => Object.keys(t))).toEqual(whole.map(() => columns));
  });

  it("reads an empty table as no rows", async () => {
    expect((await loadLedgerSnapshot()).txns).toEqual([]);
  });

  // A write between two replies: the read is never a mix of two states of the table.
  it.each([
    ["a transaction moved to a later date", (db: Database.Database) => db.prepare("UPDATE transactions SET date = '2099-01-01' WHERE id = (SELECT min(id) FROM transactions)").run()],
    ["a transaction added", (db: Database.Database) => db.prepare("INSERT INTO transactions(id, instrument_id, member_id, date, type) VALUES (1, 1, 1, '2001-01-01', 'buy')").run()],
    ["a transaction deleted", (db: Database.Database) => db.prepare("DELETE FROM transactions WHERE id = (SELECT max(id) FROM transactions)").run()],
  ])("%s between the replies is read again, whole and in order", async (_, write) => {
    seedTransactions(ledger.db);
    writeBeforeRange(2, write);
    const { txns } = await loadLedgerSnapshot();
    expect(txns).toStrictEqual(await whole());
  });

  it("under a write before every reply still gives one state of the table, read at once", async () => {
    seedTransactions(ledger.db);
    let k = 0;
    writeBeforeRange("every", (db) => db.prepare("UPDATE transactions SET units = ? WHERE id = (SELECT min(id) FROM transactions)").run(++k));
    const { txns } = await loadLedgerSnapshot();
    expect(wholeReads()).toBe(1);
    expect(txns).toStrictEqual(await whole());
  });

  it("keeps the ledger's order of dates the page would order otherwise", async () => {
    seedTransactions(ledger.db);
    // The page's string order puts U+FF10 after an astral character; the ledger's bytes, before.
    const odd = ledger.db.prepare("INSERT INTO transactions(id, instrument_id, member_id, date, type) VALUES (?, 1, 1, ?, 'buy')");
    // In the first reply and in the last.
    odd.run(1, "2020-01-\u{1F600}");
    odd.run(99_999, "2020-01-\uFF10");
    const { txns } = await loadLedgerSnapshot();
    expect(txns).toStrictEqual(await whole());
    expect(txns.findIndex((t) => t.id === 99_999)).toBeLessThan(txns.findIndex((t) => t.id === 1));
  });

  // Told once every piece has been asked for, before any of them is answered; and told when the
  // read fails before it asks for any.
  it("says when every piece of the transactions has been asked for", async () => {
    seedTransactions(ledger.db);
    const read = ledger.shell.handlers.db_query;
    let release = () => {};
    const held = new Promise<void>((r) => (release = r));
    let answered = 0;
    ledger.shell.handlers.db_query = async (args) => {
      if (!isRange(args.sql)) return read(args);
      await held;
      answered += 1;
      return read(args);
    };
    const asked = transactionsAsked();
    const snapshot = loadLedgerSnapshot();
    await asked;
    expect(ledger.shell.called("db_query").filter((c) => isRange(c.sql))).toHaveLength(3);
    expect(answered).toBe(0);
    release();
    expect((await snapshot).txns).toHaveLength(9_500);

    ledger.shell.handlers.db_query = (args) => {
      if (args.sql === TXN_STARTS_SQL) throw "locked";
      return read(args);
    };
    const failedAsked = transactionsAsked();
    await expect(loadLedgerSnapshot()).rejects.toBe("locked");
    await failedAsked;
  });
});
