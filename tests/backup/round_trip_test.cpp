/*
 * Follows whole ledgers through the application's commands: create, fill, back up, restore on a
 * second application, unlock and read again. Files are compared byte for byte with copies taken at
 * fixed moments, because a live ledger keeps changing. Each TestApp stands for a separate computer
 * with its own data folder. The tests that restore are skipped in builds that write plain ledgers,
 * since a restore would refuse those.
 */
#include <gtest/gtest.h>

#include "backup/archive_reader.h"
#include "fixtures.h"
#include "support/test_context.h"
#include "vault/new_ledger_kdf.h"

namespace brisvale::backup {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TestApp;
using testing::write_file;

class RoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Small derivation settings keep creating and unlocking vaults quick. The override outlives a
    // single test, so the teardown below clears it for suites that run later.
    vault::override_new_ledger_kdf_for_tests(crypto::KdfParams{64, 1, 1});
  }
  static void TearDownTestSuite() { vault::override_new_ledger_kdf_for_tests(std::nullopt); }

  // Restores refuse a database that is not encrypted; builds without the ledger codec write
  // plain files, so the full trip can only run where ledgers are encrypted.
  static bool writes_plain_ledgers(TestApp& app) {
    // Call this only after vault_create, when there is a database file whose first bytes can be
    // looked at.
    return read_file(app.data_dir / "brisvale.db").starts_with(testing::kPlainHeader);
  }
  static Json member_names(TestApp& app) {
    // The fixed order by id lets two answers be compared directly as JSON arrays.
    return app.ok("db_query",
                  {{"sql", "SELECT name FROM members ORDER BY id"}, {"params", Json::array()}});
  }
  static void add_members(TestApp& app) {
    for (const char* name : {"Asha", "Ravi"}) {
      app.ok("db_execute",
             {{"sql", "INSERT INTO members(name) VALUES (?1)"}, {"params", Json::array({name})}});
    }
  }
};

TEST_F(RoundTrip, RestoredLedgerOpensWithItsOwnPasswordAndHoldsTheSameData) {
  TestApp home;
  home.ok("vault_create", {{"password", "old password"}});
  if (writes_plain_ledgers(home)) GTEST_SKIP() << "this build writes unencrypted ledgers";
  add_members(home);
  write_file(home.temp.path() / "scan.pdf", "%PDF-1.7 family deed");
  const Json stored = home.ok("doc_store", {{"path", (home.temp.path() / "scan.pdf").string()}});
  const std::string blob = stored["blob_id"].get<std::string>();
  const fs::path archive = home.temp.path() / "saved" / "family.zip";
  // Has to be read before backup_local runs; a copy taken afterwards would no longer match what
  // the archive holds.
  const std::string backed_up_db = read_file(home.data_dir / "brisvale.db");
  const Json size = home.ok("backup_local", {{"dest", archive.string()}});
  // The command answers with the size of the finished archive in bytes.
  EXPECT_EQ(size.get<std::uint64_t>(), fs::file_size(archive));
  const Json rows = member_names(home);

  // Another computer with a ledger of its own, unlocked.
  TestApp other;
  other.ok("vault_create", {{"password", "other password"}});
  const std::string replaced_db = read_file(other.data_dir / "brisvale.db");
  const Json aside = other.ok("restore_local", {{"src", archive.string()}});
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files.
  EXPECT_TRUE(read_file(fs::path(aside.get<std::string>()) / "brisvale.db") == replaced_db);
  // This ledger was unlocked before the restore. The restore must lock it, as the key in use
  // belonged to the database that has just been replaced.
  EXPECT_EQ(other.error("db_query", {{"sql", "SELECT 1"}, {"params", Json::array()}}), "locked");

  // Byte for byte what was backed up (the live database has since recorded the backup time).
  EXPECT_TRUE(read_file(other.data_dir / "brisvale.db") == backed_up_db);
  // The key file travels with the database, which is why the restored ledger answers to the old
  // password and no longer to this computer's.
  EXPECT_EQ(read_file(other.data_dir / "brisvale.json"),
            read_file(home.data_dir / "brisvale.json"));
  EXPECT_TRUE(read_file(other.data_dir / "docs" / (blob + ".bin")) ==
              read_file(home.data_dir / "docs" / (blob + ".bin")));
  EXPECT_EQ(other.error("vault_unlock", {{"password", "other password"}}),
            "Wrong password. This is the restored backup: use the password it was made with.");
  other.ok("vault_unlock", {{"password", "old password"}});
  EXPECT_EQ(member_names(other), rows);
  const fs::path exported = other.temp.path() / "deed.pdf";
  // The comparison of the stored blobs shows only that the bytes arrived; the export shows that
  // the restored ledger can turn them back into the original document.
  other.ok("doc_export", {{"blobId", blob}, {"dest", exported.string()}});
  EXPECT_EQ(read_file(exported), "%PDF-1.7 family deed");
}

TEST_F(RoundTrip, BackupWhileLockedCreatesNothing) {
  TestApp app;
  app.ok("vault_create", {{"password", "password one"}});
  app.ok("vault_lock");
  const fs::path dest = app.temp.path() / "b.zip";
  EXPECT_EQ(app.error("backup_local", {{"dest", dest.string()}}), "locked");
  EXPECT_FALSE(fs::exists(dest));
  // The ".part" name is checked too, so a half-written archive would not go unnoticed.
  EXPECT_FALSE(fs::exists(dest.string() + ".part"));
}

TEST_F(RoundTrip, ResetLeavesARestorableSafetyArchiveBesideTheLedger) {
  TestApp app;
  app.ok("vault_create", {{"password", "password one"}});
  if (writes_plain_ledgers(app)) GTEST_SKIP() << "this build writes unencrypted ledgers";
  add_members(app);
  const std::string db_before = read_file(app.data_dir / "brisvale.db");
  // The reset answers with the folder that now holds the set-aside ledger, and the safety archive
  // is looked for in that same folder.
  const fs::path folder = app.ok("vault_reset", {{"password", "password one"}}).get<std::string>();
  const fs::path safety = folder / "brisvale-backup-before-reset.zip";
  // Stops here if the archive is missing, because the next check dereferences the result of
  // reading it.
  ASSERT_TRUE(fs::exists(safety));
  EXPECT_EQ(read_backup_archive(safety)->schema, 10);
  EXPECT_TRUE(read_file(folder / "brisvale.db") == db_before);

  // The safety archive brings the reset ledger back.
  app.ok("restore_local", {{"src", safety.string()}});
  app.ok("vault_unlock", {{"password", "password one"}});
  EXPECT_EQ(member_names(app), Json::array({{{"name", "Asha"}}, {{"name", "Ravi"}}}));
}

}  // namespace
}  // namespace brisvale::backup
