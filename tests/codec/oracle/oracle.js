// Test tool: opens a database with SQLCipher 4 itself, the independent implementation the
// codec's files must interchange with.
//
//   node oracle.js <db> <64 hex key> exec  "<sql>"   runs the statements
//   node oracle.js <db> <64 hex key> query "<sql>"   prints rows: columns joined by '|'
//   node oracle.js <db> <64 hex key> crash "<sql>"   runs the statements inside a transaction
//                                                    with a tiny page cache, then dies
//                                                    with SIGKILL before committing
'use strict';

const sqlcipher = require('@journeyapps/sqlcipher');

const [dbPath, keyHex, mode, sql] = process.argv.slice(2);
if (!dbPath || !/^[0-9a-f]{64}$/i.test(keyHex || '') || !mode || sql === undefined) {
  process.stderr.write('usage: oracle.js <db> <64 hex key> exec|query|crash <sql>\n');
  process.exit(2);
}

function fail(err) {
  process.stderr.write(`${err.message}\n`);
  process.exit(1);
}

const db = new sqlcipher.Database(dbPath, (err) => err && fail(err));
db.serialize(() => {
  db.run(`PRAGMA key = "x'${keyHex}'"`, (err) => err && fail(err));
  if (mode === 'exec') {
    db.exec(sql, (err) => (err ? fail(err) : db.close()));
  } else if (mode === 'query') {
    db.all(sql, (err, rows) => {
      if (err) fail(err);
      const text = (v) => (v === null ? 'NULL' : String(v));
      for (const row of rows) process.stdout.write(`${Object.values(row).map(text).join('|')}\n`);
      db.close();
    });
  } else if (mode === 'crash') {
    db.exec(`PRAGMA cache_size = 5; BEGIN; ${sql}`, (err) => {
      if (err) fail(err);
      process.kill(process.pid, 'SIGKILL');
    });
  } else {
    fail(new Error(`unknown mode ${mode}`));
  }
});
