#include <gtest/gtest.h>

#include "codec_support.h"
#include "process_support.h"

namespace brisvale::codec::test {
namespace {

using brisvale::testing::TempDir;

const std::string kBefore = "BEFORE-4be1a9-PLAINTEXT";
const std::string kAfter = "AFTER-93c0d2-PLAINTEXT";

// 3000 rows over about a hundred pages; the statement below rewrites every one of them, so
// with a five-page cache SQLite has to spill changed pages into the file before committing.
void seed(const std::filesystem::path& path) {
  Db db(path, key_hex(1));
  ASSERT_EQ(db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, note TEXT);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                    "INSERT INTO t(note) SELECT '" +
                    kBefore +
                    "-' || i || '-' || "
                    "hex(randomblob(40)) FROM n;"),
            "");
}

const std::string kRewrite = "UPDATE t SET note = replace(note, '" + kBefore + "', '" + kAfter +
                             "'); DELETE FROM t WHERE id % 7 = 0; "
                             "INSERT INTO t(note) SELECT note FROM t WHERE id < 500;";

std::string content(Db& db) { return db.rows("SELECT id, note FROM t ORDER BY id"); }

bool is_prefix(const std::vector<std::uint8_t>& part, const std::vector<std::uint8_t>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

std::filesystem::path journal_of(const std::filesystem::path& db) {
  return db.string() + "-journal";
}

// Each case runs with SQLite's usual 512-byte journal sectors, and with whole-page sectors
// (no power-safe overwrite), where journal headers are as large as a page.
class CipherJournal : public ::testing::TestWithParam<const char*> {
 protected:
  // The name to open the database by.
  std::string name(const std::filesystem::path& path) const {
    return *GetParam() ? "file:" + path.string() + GetParam() : path.string();
  }
};

INSTANTIATE_TEST_SUITE_P(Sectors, CipherJournal, ::testing::Values("", "?psow=0"));

TEST_P(CipherJournal, NoPlaintextOnDiskWhileATransactionIsOpen) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  seed(path);
  Db db(name(path), key_hex(1));
  const std::string before = content(db);
  ASSERT_EQ(db.exec("PRAGMA cache_size = 5; BEGIN; " + kRewrite), "");

  const auto journal = read_bytes(journal_of(path));
  const auto file = read_bytes(path);
  ASSERT_GT(journal.size(), 50 * kPageSize) << "the old pages went to the journal";
  for (const auto& marker : {kBefore, kAfter}) {
    EXPECT_FALSE(contains(journal, marker)) << marker;
    EXPECT_FALSE(contains(file, marker)) << marker;
  }

  // Rolling back reads the journal back through the codec.
  ASSERT_EQ(db.exec("ROLLBACK"), "");
  EXPECT_EQ(content(db), before);
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
}

TEST_P(CipherJournal, RollbackToASavepointAfterPagesSpilled) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  seed(path);
  Db db(name(path), key_hex(1));
  ASSERT_EQ(db.exec("PRAGMA cache_size = 5; BEGIN; INSERT INTO t(note) VALUES ('kept');"
                    "SAVEPOINT s; " +
                    kRewrite + " ROLLBACK TO s; RELEASE s; COMMIT;"),
            "");
  EXPECT_EQ(db.text("SELECT count(*) FROM t WHERE note LIKE '" + kBefore + "%'"), "3000");
  EXPECT_EQ(db.text("SELECT count(*) FROM t WHERE note = 'kept'"), "1");
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
}

TEST_P(CipherJournal, ACrashMidTransactionRollsBackOnTheNextOpen) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  seed(path);
  std::string before;
  {
    Db db(path, key_hex(1));
    before = content(db);
  }
  const auto file_before = read_bytes(path);

  ASSERT_EQ(run_child([&] {
              Db db(name(path), key_hex(1));
              db.exec("PRAGMA cache_size = 5; BEGIN; " + kRewrite);
              die_now();
            }),
            SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(journal_of(path))) << "the crash left a hot journal";
  const auto journal = read_bytes(journal_of(path));
  const auto file = read_bytes(path);
  ASSERT_NE(file, file_before) << "changed pages reached the file before the crash";
  for (const auto& marker : {kBefore, kAfter}) {
    EXPECT_FALSE(contains(journal, marker)) << marker;
    EXPECT_FALSE(contains(file, marker)) << marker;
  }

  // A wrong key can neither read nor roll back. SQLite first cuts the file back to its size
  // before the transaction; no page is written and the journal stays for the right key.
  {
    Db wrong(name(path), key_hex(2));
    EXPECT_EQ(wrong.text("SELECT count(*) FROM sqlite_master").rfind("error: ", 0), 0u);
  }
  EXPECT_TRUE(is_prefix(read_bytes(path), file));
  EXPECT_TRUE(read_bytes(journal_of(path)) == journal);

  Db db(name(path), key_hex(1));
  EXPECT_EQ(content(db), before);
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(std::filesystem::exists(journal_of(path)));
}

TEST(CipherJournalRecord, ATamperedOneStopsTheRollback) {
  TempDir dir;
  const auto path = dir.path() / "ledger.db";
  seed(path);
  ASSERT_EQ(run_child([&] {
              Db db(path, key_hex(1));
              db.exec("PRAGMA cache_size = 5; BEGIN; " + kRewrite);
              die_now();
            }),
            SIGKILL);
  auto journal = read_bytes(journal_of(path));
  ASSERT_GT(journal.size(), 2 * kPageSize);
  // Inside the first page record: the header fills one sector (its size is in the header at
  // byte 20), then come the page number and the page.
  const std::size_t sector = std::size_t{journal[22]} << 8 | journal[23];
  journal[sector + 4 + 1000] ^= 0x01;
  write_bytes(journal_of(path), journal);
  const auto file = read_bytes(path);

  Db db(path, key_hex(1));
  EXPECT_EQ(db.text("SELECT count(*) FROM t"), "error: disk I/O error");
  EXPECT_EQ(sqlite3_extended_errcode(db.get()), SQLITE_IOERR_DATA);
  EXPECT_TRUE(is_prefix(read_bytes(path), file));
  EXPECT_TRUE(std::filesystem::exists(journal_of(path)));
}

}  // namespace
}  // namespace brisvale::codec::test
