#include <gtest/gtest.h>

#include <cstring>

#include "codec_support.h"

namespace brisvale::codec::test {
namespace {

using brisvale::testing::TempDir;

const std::string kMarker = "MARKER-7d1f0c-PLAINTEXT";

// A table spread over many pages, each row carrying the marker.
void fill(Db& db, int rows) {
  ASSERT_EQ(db.exec("CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, note TEXT);"
                    "CREATE INDEX IF NOT EXISTS t_note ON t(note);"),
            "");
  ASSERT_EQ(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                    std::to_string(rows) +
                    ") INSERT INTO t(note) SELECT '" + kMarker +
                    "-' || i || '-' || hex(randomblob(20)) FROM n;"),
            "");
}

TEST(CipherVfs, RoundTripKeepsRowsAndNeverShowsThemOnDisk) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    fill(db, 2000);
  }
  const auto bytes = read_bytes(path);
  ASSERT_GT(bytes.size(), 20 * kPageSize);
  EXPECT_EQ(bytes.size() % kPageSize, 0u);
  EXPECT_NE(std::memcmp(bytes.data(), "SQLite format 3", 15), 0);
  EXPECT_FALSE(contains(bytes, kMarker));
  EXPECT_FALSE(contains(bytes, "CREATE TABLE"));

  Db db(path, key_hex(1));
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master"), "2");
  EXPECT_EQ(db.text("SELECT count(*) FROM t WHERE note LIKE '" + kMarker + "-%'"), "2000");
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(db.text("PRAGMA page_size"), "4096");
}

TEST(CipherVfs, KeyPragmaAnswersOk) {
  TempDir dir;
  Db db(dir.path() / "ledger.db");
  EXPECT_EQ(db.key(key_hex(1)), "ok");
  // The same key again is harmless.
  EXPECT_EQ(db.key(key_hex(1)), "ok");
}

TEST(CipherVfs, RefusesKeysThatAreNotRawKeys) {
  TempDir dir;
  Db db(dir.path() / "ledger.db");
  const std::string hex = key_hex(1);
  for (const std::string& value : std::vector<std::string>{
           "\"secret passphrase\"", "\"x'" + hex.substr(2) + "'\"", "\"" + hex + "\"",
        "\"x'" + hex.substr(1) + "g'\"", "\"x'" + hex + "00'\""}) {
    EXPECT_EQ(db.text("PRAGMA key = " + value),
              "error: the key must be a raw key: x'<64 hex digits>'")
        << value;
  }
  // Upper-case digits are the same key.
  std::string upper = hex;
  for (auto& c : upper) c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(db.text("PRAGMA key = \"X'" + upper + "'\""), "ok");
}

TEST(CipherVfs, WrongKeyFailsTheVerificationAndLeavesTheFileAlone) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    fill(db, 200);
  }
  const auto before = read_bytes(path);
  {
    Db db(path, key_hex(2));
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master"), "error: file is not a database");
    EXPECT_EQ(sqlite3_errcode(db.get()), SQLITE_NOTADB);
    EXPECT_NE(db.exec("CREATE TABLE x(a)"), "");
  }
  EXPECT_TRUE(read_bytes(path) == before);
}

TEST(CipherVfs, AnotherKeyMayBeTriedUntilOneWorks) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    fill(db, 10);
  }
  Db db(path, key_hex(2));
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master"), "error: file is not a database");
  EXPECT_EQ(db.key(key_hex(1)), "ok");
  EXPECT_EQ(db.text("SELECT count(*) FROM t"), "10");
  // Once pages went through one key, another would mix two keys in one file.
  EXPECT_EQ(db.key(key_hex(3)), "error: this connection already uses another key");
  EXPECT_EQ(db.text("SELECT count(*) FROM t"), "10");
}

TEST(CipherVfs, WithoutAKeyNothingIsReadOrWritten) {
  TempDir dir;
  const auto fresh = dir.path() / "fresh.db";
  {
    Db db(fresh);
    EXPECT_NE(db.exec("CREATE TABLE t(a)"), "");
  }
  EXPECT_EQ(std::filesystem::file_size(fresh), 0u);

  const auto existing = dir.path() / "existing.db";
  {
    Db db(existing, key_hex(1));
    fill(db, 10);
  }
  Db db(existing);
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master"), "error: file is not a database");
}

TEST(CipherVfs, APlainDatabaseIsNotTakenForAnEncryptedOne) {
  TempDir dir;
  const auto path = dir.path() / "plain.db";
  {
    Db plain(path, nullptr);
    ASSERT_EQ(plain.exec("CREATE TABLE t(a); INSERT INTO t VALUES (1);"), "");
  }
  Db db(path, key_hex(1));
  EXPECT_EQ(db.text("SELECT count(*) FROM t"), "error: file is not a database");
}

}  // namespace
}  // namespace brisvale::codec::test
