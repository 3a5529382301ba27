/*
 * Exercises the encrypting SQLite layer through real database files. A typical test writes a
 * ledger in an inner scope, so that closing the connection completes the file, then reads or
 * alters the raw bytes and opens it again. Every page is encrypted and authenticated by itself,
 * with its IV and HMAC in reserved bytes at the page's end. A wrong key, a plain file and a
 * tampered page all lead to the same answer, "file is not a database". Other tests cover settings
 * that would let page contents bypass the encryption.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "codec_support.h"

namespace brisvale::codec::test {
namespace {

using brisvale::testing::TempDir;

// Distinctive enough that finding it in the raw file can only mean that row text was written
// unencrypted.
const std::string kMarker = "MARKER-7d1f0c-PLAINTEXT";

// A table spread over many pages, each row carrying the marker.
void fill(Db& db, int rows) {
  // The index stores each note a second time, so text passes through index pages as well as table
  // pages. A failed ASSERT leaves only this helper, not the calling test.
  ASSERT_EQ(db.exec("CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, note TEXT);"
                    "CREATE INDEX IF NOT EXISTS t_note ON t(note);"),
            "");
  // The recursive query counts from 1 to rows. Each note ends in 40 random hex digits, so no two
  // rows are alike.
  ASSERT_EQ(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                    std::to_string(rows) + ") INSERT INTO t(note) SELECT '" + kMarker +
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
  // Makes sure that the search below covers a file of many pages and does not pass merely because
  // little was written.
  ASSERT_GT(bytes.size(), 20 * kPageSize);
  // The file consists of whole pages only; salt, IV and HMAC live inside them.
  EXPECT_EQ(bytes.size() % kPageSize, 0u);
  EXPECT_NE(std::memcmp(bytes.data(), "SQLite format 3", 15), 0);
  EXPECT_FALSE(contains(bytes, kMarker));
  EXPECT_FALSE(contains(bytes, "CREATE TABLE"));

  Db db(path, key_hex(1));
  // The two entries are the table and its index.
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
  // A passphrase is refused rather than hashed into a key: the codec takes finished key bytes and
  // derives nothing from text.
  EXPECT_EQ(db.text("PRAGMA key = \"secret passphrase\""),
            "error: the key must be a raw key: x'<64 hex digits>'");
  // Upper-case digits are the same key.
  std::string upper = key_hex(1);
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
    // Opening with a wrong key raises no error yet. It shows only when the first page is read and
    // fails its check.
    Db db(path, key_hex(2));
    EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master"), "error: file is not a database");
    EXPECT_EQ(sqlite3_errcode(db.get()), SQLITE_NOTADB);
    EXPECT_NE(db.exec("CREATE TABLE x(a)"), "");
  }
  // Neither the failed read nor the attempted CREATE TABLE may have touched a byte.
  EXPECT_TRUE(read_bytes(path) == before);
}

TEST(CipherVfs, AnotherKeyMayBeTriedUntilOneWorks) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    fill(db, 10);
  }
  // A key that has not yet opened a page can still be replaced on the same connection, which
  // allows another attempt without reopening the file.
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
  // SQLite creates the file when it opens it, so it exists, but no page was let through without a
  // key.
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
    // Passing nullptr here yields an ordinary unencrypted database, unlike leaving the argument
    // out as the test above does.
    Db plain(path, nullptr);
    ASSERT_EQ(plain.exec("CREATE TABLE t(a); INSERT INTO t VALUES (1);"), "");
  }
  Db db(path, key_hex(1));
  EXPECT_EQ(db.text("SELECT count(*) FROM t"), "error: file is not a database");
}

TEST(CipherVfs, AChangedByteOrAMovedPageIsRefused) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  std::size_t data_page = 0;
  {
    Db db(path, key_hex(1));
    ASSERT_EQ(db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, note TEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500)"
                      " INSERT INTO t(note) SELECT hex(randomblob(50)) FROM n;"),
              "");
    // Picks the fourth leaf page of the table, so the page under attack holds rows and is neither
    // page 1 nor an inner node.
    data_page =
        std::stoul(db.text("SELECT pageno FROM dbstat WHERE name = 't' "
                           "AND pagetype = 'leaf' LIMIT 1 OFFSET 3"));
  }
  const auto good = read_bytes(path);
  // A new connection for each attempt keeps cached pages from hiding the change. Summing the
  // lengths of all notes forces every leaf page to be read.
  const auto scan_fails = [&](const std::vector<std::uint8_t>& bytes) {
    write_bytes(path, bytes);
    Db db(path, key_hex(1));
    return db.text("SELECT sum(length(note)) FROM t") == "error: file is not a database";
  };

  // Salt, ciphertext, IV and HMAC alike, in page 1 and in a data page.
  for (const std::size_t page : {std::size_t{1}, data_page}) {
    for (std::size_t at = 0; at < kPageSize; at += (at < 16 || at > 4010) ? 1 : 97) {
      // Starting from the intact copy each time means that exactly one bit of the file is wrong.
      auto bytes = good;
      bytes[(page - 1) * kPageSize + at] ^= 0x20;
      EXPECT_TRUE(scan_fails(bytes)) << "page " << page << " byte " << at;
    }
  }
  auto zeroed = good;
  // A page of zeros must not pass for an unused one; it carries no valid HMAC.
  std::fill_n(zeroed.begin() + (data_page - 1) * kPageSize, kPageSize, 0);
  EXPECT_TRUE(scan_fails(zeroed));
  auto swapped = good;
  // Exchanges two neighbouring pages. Each is intact in itself and only its position is wrong, so
  // the refusal shows that the check also covers the page number.
  std::swap_ranges(swapped.begin() + (data_page - 1) * kPageSize,
                   swapped.begin() + data_page * kPageSize,
                   swapped.begin() + data_page * kPageSize);
  EXPECT_TRUE(scan_fails(swapped));

  // The untouched bytes must still open, which ties the failures above to the changes and not to
  // the rewriting of the file.
  write_bytes(path, good);
  Db db(path, key_hex(1));
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
}

TEST(CipherVfs, EveryPageHasItsOwnIv) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    fill(db, 1000);
    // Rewrite the same rows: the pages are written again with the same content.
    ASSERT_EQ(db.exec("UPDATE t SET note = note || ''; UPDATE t SET note = note || '';"), "");
  }
  const auto bytes = read_bytes(path);
  // The set drops duplicates, so a single IV used twice makes it smaller than the number of pages.
  std::set<std::vector<std::uint8_t>> ivs;
  const std::size_t pages = bytes.size() / kPageSize;
  for (std::size_t p = 0; p < pages; ++p) {
    // The IV stands at the start of the reserved bytes that close each page.
    const auto iv = bytes.begin() + p * kPageSize + kPageSize - kReserveBytes;
    ivs.emplace(iv, iv + kIvSize);
  }
  EXPECT_EQ(ivs.size(), pages);
}

// Before the key, SQLite reads the first 100 bytes to learn the page size. Here they are
// ciphertext and must not decide it: a file whose ciphertext happens to spell a valid page
// size opens like any other.
TEST(CipherVfs, CiphertextThatLooksLikeAPageSizeIsNotBelieved) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    fill(db, 300);
  }
  auto bytes = read_bytes(path);
  // Uses the codec directly with the same key, to produce a page 1 that is valid yet differs from
  // the one SQLite wrote.
  PageCodec codec(*parse_raw_key("x'" + key_hex(1) + "'"));
  std::vector<std::uint8_t> plain(bytes.begin(), bytes.begin() + kPageSize);
  ASSERT_TRUE(codec.decrypt(1, plain.data(), plain.data()));
  std::vector<std::uint8_t> cipher(kPageSize);
  const auto looks_valid = [&] {
    // Reads the header field as SQLite does: bytes 0x02 0x00 give 512, and 0x00 0x01 give 65536.
    // The real size of 4096 is left out because believing it would do no harm.
    const unsigned size = cipher[16] << 8 | cipher[17] << 16;
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 && size != kPageSize;
  };
  int tries = 0;
  // Each encryption uses a fresh IV and so gives new ciphertext. Seven of the 65536 possible byte
  // pairs qualify, about one in 9400, so the limit of 500000 tries is very unlikely to be reached.
  do {
    ASSERT_TRUE(codec.encrypt(1, plain.data(), cipher.data()));
    ASSERT_LT(++tries, 500000);
  } while (!looks_valid());
  std::copy(cipher.begin(), cipher.end(), bytes.begin());
  write_bytes(path, bytes);

  Db db(path, key_hex(1));
  EXPECT_EQ(db.text("SELECT count(*) FROM t"), "300");
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
}

TEST(CipherVfs, RefusesWhatWouldLeavePagesInTheClearOrBreakTheLayout) {
  TempDir dir;
  Db db(dir.path() / "ledger.db", key_hex(1));
  // Each refusal has its own message. The value 0 for temp_store is refused as well because it
  // means the built-in default, which may be a file.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PRAGMA journal_mode = WAL",
       "error: an encrypted database keeps a rollback journal; WAL is refused"},
      {"PRAGMA temp_store = FILE",
       "error: an encrypted database keeps temporary data in memory only"},
      {"PRAGMA temp_store = 0", "error: an encrypted database keeps temporary data in memory only"},
      {"PRAGMA rekey = \"x'" + key_hex(2) + "'\"",
       "error: changing the key of an encrypted database is not supported"},
  };
  for (const auto& [sql, answer] : cases) EXPECT_EQ(db.text(sql), answer) << sql;
  // The refused statements changed nothing: 2 stands for memory. The rollback journal modes tried
  // next remain available.
  EXPECT_EQ(db.text("PRAGMA temp_store"), "2");
  EXPECT_EQ(db.text("PRAGMA journal_mode = DELETE"), "delete");
  EXPECT_EQ(db.text("PRAGMA journal_mode = MEMORY"), "memory");
}

TEST(CipherVfs, ANewDatabaseWithoutTheReservedBytesIsNotWritten) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    ASSERT_EQ(db.exec("PRAGMA page_size = 8192"), "");
    EXPECT_EQ(db.exec("CREATE TABLE t(a)"), "disk I/O error");
  }
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(CipherVfs, TemporaryDataStaysInMemory) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  Db db(path, key_hex(1));
  fill(db, 3000);
  EXPECT_EQ(
      db.exec("PRAGMA cache_size = 5;"
              "CREATE TEMP TABLE scratch AS SELECT note FROM t;"
              "CREATE TEMP TABLE sorted AS SELECT note FROM scratch ORDER BY substr(note, 30);"
              "BEGIN; UPDATE t SET note = note || 'x'; SAVEPOINT s;"
              "UPDATE t SET note = note || 'y'; ROLLBACK TO s; COMMIT;"),
      "");
  EXPECT_EQ(db.text("SELECT count(*) FROM sorted"), "3000");
  EXPECT_EQ(db.exec("DELETE FROM t WHERE id % 2 = 0; VACUUM;"), "");
  // The 'x' was committed and the 'y' rolled back, and deleting the even ids leaves 1500 of the
  // 3000 rows.
  EXPECT_EQ(db.text("SELECT count(*) FROM t WHERE note LIKE '%x'"), "1500");
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
  std::vector<std::string> files;
  // The connection is still open at this point, so a journal or temporary file left in the folder
  // would be seen.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    files.push_back(e.path().filename());
  }
  EXPECT_EQ(files, std::vector<std::string>{"ledger.db"});
}

TEST(CipherVfs, SqlFeaturesTheLedgerUsesWorkThroughTheCodec) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    ASSERT_EQ(db.exec("PRAGMA foreign_keys = ON;"
                      "CREATE TABLE m(id INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER);"
                      "CREATE TABLE c(id INTEGER PRIMARY KEY, m_id INTEGER REFERENCES m(id));"
                      "CREATE VIRTUAL TABLE f USING fts5(body);"
                      "CREATE VIRTUAL TABLE r USING rtree(id, x0, x1);"
                      "INSERT INTO m(name, n) VALUES ('a', 1), ('b', 2);"
                      "INSERT INTO m(name, n) VALUES ('a', 5) "
                      "  ON CONFLICT(name) DO UPDATE SET n = n + excluded.n;"
                      "INSERT INTO c(m_id) VALUES (1);"
                      "INSERT INTO f(body) VALUES ('mutual fund statement'), ('fixed deposit');"
                      "INSERT INTO r VALUES (1, 10, 20), (2, 30, 40);"),
              "");
  }
  Db db(path, key_hex(1));
  // SQLite keeps this setting per connection and not in the file, so it must be switched on again
  // or the last case would delete the row.
  ASSERT_EQ(db.exec("PRAGMA foreign_keys = ON"), "");
  // The upsert adds 5 to the stored 1, hence 6, which also puts 'a' first in the window query. The
  // range 30 to 40 is the only one that contains 35.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SELECT n FROM m WHERE name = 'a'", "6\n"},
      {"SELECT json_extract(json_set('{\"a\":1}', '$.b', 2), '$.b')", "2\n"},
      {"SELECT rowid FROM f WHERE f MATCH 'fund'", "1\n"},
      {"SELECT id FROM r WHERE x0 <= 35 AND x1 >= 35", "2\n"},
      {"SELECT name, row_number() OVER (ORDER BY n DESC) FROM m", "a|1\nb|2\n"},
      {"DELETE FROM m WHERE id = 1", "error: FOREIGN KEY constraint failed"},
  };
  for (const auto& [sql, answer] : cases) EXPECT_EQ(db.rows(sql), answer) << sql;
}

// Memory-mapped pages would reach SQLite without passing through the codec.
TEST(CipherVfs, AskingForMemoryMappedIoChangesNothing) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  {
    Db db(path, key_hex(1));
    fill(db, 500);
  }
  Db db(path, key_hex(1));
  // The answer is ignored on purpose: what counts is that the reads and writes that follow still
  // give correct rows.
  db.exec("PRAGMA mmap_size = 268435456");
  EXPECT_EQ(db.text("SELECT count(*) FROM t WHERE note LIKE '" + kMarker + "%'"), "500");
  EXPECT_EQ(db.exec("UPDATE t SET note = 'x' WHERE id < 10"), "");
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
}

TEST(CipherVfs, TwoConnectionsSeeEachOthersCommits) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  Db a(path, key_hex(1));
  fill(a, 100);
  Db b(path, key_hex(1));
  EXPECT_EQ(b.text("SELECT count(*) FROM t"), "100");
  ASSERT_EQ(a.exec("DELETE FROM t WHERE id > 40"), "");
  // b has already read these pages, so it must notice a's commit and discard its cached copies
  // instead of counting 100 again.
  EXPECT_EQ(b.text("SELECT count(*) FROM t"), "40");
  ASSERT_EQ(b.exec("INSERT INTO t(note) VALUES ('from b')"), "");
  EXPECT_EQ(a.text("SELECT count(*) FROM t"), "41");
}

// An open connection keeps page 1 as it last checked it; bytes on the disk that differ from
// those are checked again, whoever changed them.
TEST(CipherVfs, APage1ChangedUnderAnOpenConnectionIsCheckedAgain) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  Db db(path, key_hex(1));
  fill(db, 100);
  ASSERT_EQ(db.text("SELECT count(*) FROM t"), "100");
  // Taken while the connection is open but idle, so the file holds the last committed state.
  const auto good = read_bytes(path);
  // Ciphertext holding the change counter, further ciphertext, the IV, the HMAC.
  for (const std::size_t at : {std::size_t{24}, std::size_t{2000}, kPageSize - 70,
                               kPageSize - 10}) {
    auto bytes = good;
    bytes[at] ^= 0x20;
    write_bytes(path, bytes);
    EXPECT_EQ(db.text("SELECT count(*) FROM t"), "error: file is not a database") << "byte " << at;
    write_bytes(path, good);
    // The same connection recovers as soon as the good bytes are back; one failed check does not
    // make it unusable.
    EXPECT_EQ(db.text("SELECT count(*) FROM t"), "100") << "byte " << at;
  }
}

}  // namespace
}  // namespace brisvale::codec::test
