/*
 * Checks that the codec and SQLCipher can read, change and recover the same database file. One
 * side writes through Db or through the oracle, a Node program started as a separate process, and
 * the other side then opens the file at the shared path. Contents are compared by running the same
 * queries on both, since the seeded rows hold random data and have no fixed expected text. The
 * crash tests kill one side in mid-transaction and let the other roll back from the journal left
 * behind. A writing connection is closed, or its process ended, before the other side takes over.
 */
#include <gtest/gtest.h>

#include "codec_support.h"
#include "process_support.h"

// Files made by the codec open in SQLCipher 4 and the other way round. The oracle is the
// real SQLCipher, built from the npm registry by scripts/install-deps.sh into
// tests/codec/oracle.

namespace brisvale::codec::test {
namespace {

using brisvale::testing::TempDir;

const std::filesystem::path kOracleDir =
    std::filesystem::path(BRISVALE_TEST_DATA).parent_path() / "oracle";

// Several pages, an index, a JSON value, a table dropped again, then VACUUM.
const std::string kContent =
    "CREATE TABLE t(id INTEGER PRIMARY KEY, note TEXT, amount INTEGER);"
    "CREATE INDEX t_note ON t(note);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1500) "
    "  INSERT INTO t(note, amount) SELECT 'row ' || i || ' ' || hex(randomblob(30)), i * 37 "
    "  FROM n;"
    "CREATE TABLE j(id INTEGER PRIMARY KEY, doc TEXT);"
    "INSERT INTO j(doc) VALUES (json_object('a', json_object('b', 42), 'list', json_array(1,2,3)));"
    "CREATE TABLE gone(x); INSERT INTO gone SELECT note FROM t; DROP TABLE gone;"
    "DELETE FROM t WHERE id % 5 = 0;"
    "VACUUM;";

// What both implementations must answer alike about a file.
const std::vector<std::string> kQueries = {
    "SELECT name, type FROM sqlite_master ORDER BY name",
    "SELECT id, note, amount FROM t ORDER BY id",
    "SELECT note FROM t INDEXED BY t_note WHERE note >= 'row 5' ORDER BY note LIMIT 20",
    "SELECT json_extract(doc, '$.a.b'), json_array_length(doc, '$.list') FROM j",
    "SELECT count(*), sum(amount) FROM t",
    "PRAGMA integrity_check",
};

// A transaction that rewrites every page of the seeded table.
const std::string kRewrite =
    "UPDATE t SET note = 'changed ' || note, amount = -amount; DELETE FROM t WHERE id % 3 = 0;"
    "INSERT INTO t(note, amount) SELECT note, amount FROM t WHERE id < 300;";

// A fresh temporary directory for each test, with one database path that both sides use under
// key_hex(1).
class Interchange : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing oracle shows as a
    // failed test and not as a skipped one.
    ASSERT_TRUE(std::filesystem::exists(kOracleDir / "node_modules/@journeyapps/sqlcipher"))
        << "the SQLCipher test oracle is not installed: run scripts/install-deps.sh";
    path_ = dir_.path() / "ledger.db";
  }

  // The key is fixed to seed 1; a test that needs another key has to call run_program itself.
  ProcessResult oracle(const std::string& mode, const std::string& sql) {
    return run_program(
        {"node", (kOracleDir / "oracle.js").string(), path_.string(), key_hex(1), mode, sql});
  }
  std::string oracle_rows(const std::string& sql) {
    const ProcessResult r = oracle("query", sql);
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a string.
    EXPECT_TRUE(r.exited && r.exit_code == 0) << sql << "\n" << r.output;
    return r.output;
  }
  void oracle_exec(const std::string& sql) {
    const ProcessResult r = oracle("exec", sql);
    // A failure here leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(r.exited && r.exit_code == 0) << r.output;
  }

  // Expects kContent to be in the file already. Of its 1500 rows the 300 with an id divisible by 5
  // are deleted, so both sides should count 1200 and sum amount to 37 * 900000 = 33300000.
  void expect_same_answers() {
    Db ours(path_, key_hex(1));
    // rows() finalizes its statement before returning, so no read stays open on this connection
    // between queries. Both sides must print alike: columns joined by '|' and a newline after each
    // row.
    for (const auto& q : kQueries) EXPECT_EQ(ours.rows(q), oracle_rows(q)) << q;
    // The loop only shows that the two answers match; this pins the answer to "ok", so two equal
    // complaints can't pass.
    EXPECT_EQ(ours.text("PRAGMA integrity_check"), "ok");
    // SQLCipher's own check of every page's HMAC: no rows means every page is sound.
    EXPECT_EQ(oracle_rows("PRAGMA cipher_integrity_check"), "");
  }

  TempDir dir_;
  std::filesystem::path path_;
};

// The inner block closes the writing connection before the oracle opens the file. The oracle then
// changes the file, and a new connection reads the changes, covering both directions on one file.
TEST_F(Interchange, AFileWrittenHereOpensInSqlcipher) {
  {
    Db ours(path_, key_hex(1));
    ASSERT_EQ(ours.exec(kContent), "");
  }
  expect_same_answers();

  oracle_exec(
      "INSERT INTO t(note, amount) VALUES ('from sqlcipher', 7);"
      "UPDATE j SET doc = json_set(doc, '$.a.b', 43);");
  Db ours(path_, key_hex(1));
  EXPECT_EQ(ours.rows("SELECT amount FROM t WHERE note = 'from sqlcipher'"), "7\n");
  EXPECT_EQ(ours.text("SELECT json_extract(doc, '$.a.b') FROM j"), "43");
  EXPECT_EQ(ours.text("PRAGMA integrity_check"), "ok");
}

// The same round trip started by SQLCipher. After the codec's own write, the HMAC check is run
// again, so pages rewritten in a file that SQLCipher created are covered too.
TEST_F(Interchange, AFileWrittenBySqlcipherOpensHere) {
  oracle_exec(kContent);
  expect_same_answers();

  {
    Db ours(path_, key_hex(1));
    ASSERT_EQ(ours.exec("INSERT INTO t(note, amount) VALUES ('from the codec', 9);"
                        "UPDATE j SET doc = json_set(doc, '$.a.b', 44);"),
              "");
  }
  EXPECT_EQ(oracle_rows("SELECT amount FROM t WHERE note = 'from the codec'"), "9\n");
  EXPECT_EQ(oracle_rows("SELECT json_extract(doc, '$.a.b') FROM j"), "44\n");
  EXPECT_EQ(oracle_rows("PRAGMA cipher_integrity_check"), "");
}

TEST_F(Interchange, SqlcipherRefusesAWrongKeyOnAFileWrittenHere) {
  {
    Db ours(path_, key_hex(1));
    ASSERT_EQ(ours.exec(kContent), "");
  }
  // Calls run_program directly because oracle() would pass the right key.
  const ProcessResult r = run_program({"node", (kOracleDir / "oracle.js").string(), path_.string(),
                                       key_hex(2), "query", "SELECT count(*) FROM sqlite_master"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.output.find("file is not a database"), std::string::npos) << r.output;
}

// WAL keeps pages outside the journal layout the codec knows: such a file is refused, never
// read as if its WAL were not there.
TEST_F(Interchange, ASqlcipherFileInWalModeIsRefused) {
  oracle_exec("PRAGMA journal_mode = WAL; CREATE TABLE t(a); INSERT INTO t VALUES (1);");
  // Opening and keying still succeed; the refusal comes with the first read.
  Db ours(path_, key_hex(1));
  EXPECT_EQ(ours.text("SELECT count(*) FROM t"), "error: unable to open database file");
}

TEST_F(Interchange, ASqlcipherCrashIsRolledBackHere) {
  oracle_exec(kContent);
  const std::string before = oracle_rows("SELECT id, note, amount FROM t ORDER BY id");
  const auto file_before = read_bytes(path_);
  const ProcessResult crash = oracle("crash", kRewrite);
  ASSERT_EQ(crash.signal, SIGKILL) << crash.output;
  ASSERT_TRUE(std::filesystem::exists(path_.string() + "-journal"));
  // Without this the test could pass with nothing to undo: if the killed transaction had not yet
  // written to the database file, the old rows would be there anyway.
  ASSERT_FALSE(read_bytes(path_) == file_before) << "changed pages reached the file";

  Db ours(path_, key_hex(1));
  // SQLite looks for a hot journal when a read first locks the file, so this query does the
  // rollback. The check that the journal is gone must come after it.
  EXPECT_EQ(ours.rows("SELECT id, note, amount FROM t ORDER BY id"), before);
  EXPECT_EQ(ours.text("PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(std::filesystem::exists(path_.string() + "-journal"));
}

TEST_F(Interchange, ACrashHereIsRolledBackBySqlcipher) {
  std::string before;
  {
    Db ours(path_, key_hex(1));
    ASSERT_EQ(ours.exec(kContent), "");
    before = ours.rows("SELECT id, note, amount FROM t ORDER BY id");
  }
  const auto file_before = read_bytes(path_);
  ASSERT_EQ(run_child([&] {
              // The connection is opened inside the child, as SQLite connections must not be
              // carried across a fork; the parent's own one was closed above.
              Db ours(path_, key_hex(1));
              // A cache of five pages is far smaller than the table, so SQLite spills changed
              // pages to the file before any commit.
              ours.exec("PRAGMA cache_size = 5; BEGIN; " + kRewrite);
              // Has to run while the connection is still in scope: its destructor would close it,
              // roll back the transaction and remove the journal.
              die_now();
            }),
            SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(path_.string() + "-journal"));
  ASSERT_FALSE(read_bytes(path_) == file_before) << "changed pages reached the file";

  EXPECT_EQ(oracle_rows("SELECT id, note, amount FROM t ORDER BY id"), before);
  EXPECT_EQ(oracle_rows("PRAGMA integrity_check"), "ok\n");
  EXPECT_FALSE(std::filesystem::exists(path_.string() + "-journal"));
}

}  // namespace
}  // namespace brisvale::codec::test
