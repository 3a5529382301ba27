/*
 * Runs restores against a temporary application folder and inspects the files afterwards. A
 * restore unpacks an archive, sets the present ledger aside under backups/pre-restore-* and moves
 * the new one in; the tests look at each outcome of that, including refusal and failure halfway.
 * Some call run_restore directly, which lets them pass their own move function, and others go
 * through the restore_local command to see the error text. The restoring flag must be down again
 * after success and failure alike.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/command_error.h"
#include "backup/restore_job.h"
#include "fixtures.h"
#include "support/test_context.h"

namespace brisvale::backup {
namespace {

namespace fs = std::filesystem;
using testing::good_items;
using testing::make_zip;
using testing::read_file;
using testing::write_file;
using testing::ZipItem;

// Every file under a folder, as paths relative to it.
std::set<std::string> files_under(const fs::path& root) {
  // Folders are listed as well, with a slash at the end, so an empty folder left behind also
  // changes the set. The root itself must exist, or the iterator throws.
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    out.insert(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
  }
  return out;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// application and temporary folder.
class Restore : public ::testing::Test {
 protected:
  // Each file gets a content of its own, which lets a test tell the old ledger from the restored
  // one by reading it.
  void put_current_ledger() {
    write_file(app.data_dir / "brisvale.json", "old key file");
    write_file(app.data_dir / "brisvale.db", "old database");
    write_file(app.data_dir / "docs" / "old.bin", "old document");
  }
  fs::path archive(const std::vector<ZipItem>& items) {
    const fs::path path = app.temp.path() / "backup.zip";
    make_zip(path, items);
    return path;
  }
  testing::TestApp app;
};

TEST_F(Restore, UnpacksOnlyAcceptedNamesInsideTheDataFolder) {
  // A document is accepted only directly under lower-case "docs/", with a lower-case ".bin" ending
  // and no underscore, space or backslash in its name. Entries with other names are passed over
  // without failing the restore, so the good part of the archive still arrives.
  const fs::path path = archive(good_items({
      {"docs/", ""},
      {"docs/ok-1.0.bin", "document", true},
      {"docs/.bin", "dot", true},
      {"../escape.bin", "x"},
      {"/tmp/absolute.bin", "x"},
      {"docs/../../escape2.bin", "x"},
      {"docs\\back.bin", "x"},
      {"docs/sub/nested.bin", "x"},
      {"docs/under_score.bin", "x"},
      {"docs/a space.bin", "x"},
      {"docs/caps.BIN", "x"},
      {"DOCS/prefix.bin", "x"},
      {"docs/after.bin.x", "x"},
      {"docs/link.bin", "/etc/passwd", true, false, true},
      {"manifest.json", "{}"},
      {"notes.txt", "x"},
  }));
  // Taken after the archive is written, so the zip itself does not count as something the restore
  // created.
  const auto outside_before = files_under(app.temp.path());

  const fs::path aside = run_restore(*app.state, path);
  EXPECT_EQ(aside.parent_path(), app.data_dir / "backups");
  EXPECT_FALSE(fs::exists(aside));  // there was no ledger before: no empty folder suggests one
  EXPECT_EQ(files_under(app.data_dir / "docs"), (std::set<std::string>{"ok-1.0.bin", ".bin"}));
  EXPECT_EQ(read_file(app.data_dir / "docs" / "ok-1.0.bin"), "document");
  EXPECT_FALSE(fs::is_symlink(app.data_dir / "docs" / "ok-1.0.bin"));
  EXPECT_EQ(read_file(app.data_dir / "brisvale.json"), testing::key_file_text());

  // Outside the data folder nothing is new; inside it only the ledger and the set-aside.
  auto outside_after = files_under(app.temp.path());
  for (const auto& f : outside_before) outside_after.erase(f);
  // erase returns the iterator that follows the removed element; advancing the erased one instead
  // would be undefined.
  for (auto it = outside_after.begin(); it != outside_after.end();) {
    it = it->starts_with("com.brisvale.desktop/") ? outside_after.erase(it) : std::next(it);
  }
  // The streamed message is evaluated only when the check fails, so begin() is not dereferenced on
  // an empty set.
  EXPECT_TRUE(outside_after.empty()) << *outside_after.begin();
  for (const auto& f : files_under(app.data_dir)) {
    EXPECT_TRUE(f.starts_with("docs") || f.starts_with("backups/") || f == "brisvale.db" ||
                f == "brisvale.json" || f == ".tamsel-migration-done" ||
                f == ".ledger-swap-done.json")
        << f;
  }
  for (const auto& f : files_under(app.data_dir / "backups")) {
    EXPECT_TRUE(f.starts_with("pre-restore-")) << "left behind: " << f;
  }
  EXPECT_FALSE(app.state->restoring.load());
}

TEST_F(Restore, FormerNamesAreRestoredUnderCurrentOnes) {
  put_current_ledger();
  const std::string db = testing::encrypted_looking(100, 'q');
  const fs::path aside = run_restore(
      *app.state, archive({{"tamsel.json", testing::key_file_text()}, {"tamsel.db", db}}));
  EXPECT_EQ(read_file(app.data_dir / "brisvale.db"), db);
  // The archive held no documents, so the folder must end up empty: a restore replaces the ledger
  // as a whole and does not merge old documents into it.
  EXPECT_TRUE(fs::is_empty(app.data_dir / "docs"));
  EXPECT_EQ(read_file(aside / "brisvale.db"), "old database");
  EXPECT_EQ(read_file(aside / "docs" / "old.bin"), "old document");
}

TEST_F(Restore, RefusedArchiveChangesNothing) {
  put_current_ledger();
  write_file(app.temp.path() / "notes.txt", "hello");
  const auto before = files_under(app.data_dir);
  for (const fs::path& src : {app.temp.path() / "notes.txt", app.temp.path() / "missing.zip"}) {
    const std::string text = app.error("restore_local", {{"src", src.string()}});
    // Either text may appear because the two sources fail at different points: the text file opens
    // but is no archive, whereas the missing one cannot be opened.
    EXPECT_TRUE(text == "That file isn't a Brisvale backup" || text == "No such file or directory")
        << text;
    EXPECT_EQ(files_under(app.data_dir), before);
  }
}

TEST_F(Restore, FailedMoveInPutsThePreviousLedgerBack) {
  put_current_ledger();
  const fs::path path = archive(good_items({{"docs/new.bin", "new"}}));
  int moves = 0;
  // Lets the first move through and throws on the second, so the failure strikes when the exchange
  // is half done and there is something to undo.
  auto failing_second = [&](const fs::path& from, const fs::path& to) {
    if (++moves == 2) throw CommandError("No space left on device");
    fs::rename(from, to);
  };
  try {
    run_restore(*app.state, path, failing_second);
    FAIL() << "restore succeeded";
  } catch (const CommandError& e) {
    // The caller must see the error that stopped the move, not a later one from putting things
    // back.
    EXPECT_STREQ(e.what(), "No space left on device");
  }
  EXPECT_EQ(read_file(app.data_dir / "brisvale.db"), "old database");
  EXPECT_EQ(read_file(app.data_dir / "brisvale.json"), "old key file");
  EXPECT_EQ(files_under(app.data_dir / "docs"), std::set<std::string>{"old.bin"});
  EXPECT_FALSE(app.state->restoring.load());
  EXPECT_TRUE(fs::is_empty(app.data_dir / "backups")) << "staging or empty set-aside left";
}

TEST_F(Restore, EntryLongerThanItsHeaderSaysStopsTheRestore) {
  put_current_ledger();
  // A deflated document whose declared size is patched down after writing, in the local
  // header and in the central record, so it inflates to more than it claims.
  const std::string name = "docs/big.bin";
  const fs::path path = archive(good_items({{name, std::string(4000, 'd')}}));
  std::string bytes = read_file(path);
  // Local headers come before the central directory, so the first match is the local entry and the
  // next one the central record. The document is all 'd', so it cannot produce a false match.
  const auto local = bytes.find(name);
  const auto central = bytes.find(name, local + 1);
  // The name follows a fixed header of 30 bytes locally and 46 centrally, with the unpacked size
  // at offsets 22 and 24. Only its lowest byte is replaced: 4000 is 0x0FA0, and 0x0F10 is 3856.
  bytes[local - 30 + 22] = bytes[central - 46 + 24] = '\x10';  // 4000 -> 3856
  write_file(path, bytes);
  EXPECT_EQ(app.error("restore_local", {{"src", path.string()}}),
            "That backup is damaged: a file in it is longer than it says");
  EXPECT_EQ(read_file(app.data_dir / "brisvale.db"), "old database");
  EXPECT_TRUE(fs::is_empty(app.data_dir / "backups"));
  EXPECT_FALSE(app.state->restoring.load());
}

}  // namespace
}  // namespace brisvale::backup

#include <thread>

namespace brisvale::backup {
namespace {

TEST_F(Restore, TwoRestoresNeverInterleave) {
  const fs::path path = archive(good_items());
  // inside counts the moves in progress and most keeps the highest count seen; two overlapping
  // restores would push it to 2.
  std::atomic<int> inside{0}, most{0};
  auto slow_move = [&](const fs::path& from, const fs::path& to) {
    const int now_inside = ++inside;
    most = std::max(most.load(), now_inside);
    // Holding each move open for 50 ms gives the other thread ample time to enter if nothing keeps
    // it out.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::rename(from, to);
    --inside;
  };
  // Each thread writes its own element and the test reads them only after both joins, so the
  // vector needs no lock.
  std::vector<fs::path> asides(2);
  std::thread first([&] { asides[0] = run_restore(*app.state, path, slow_move); });
  std::thread second([&] { asides[1] = run_restore(*app.state, path, slow_move); });
  first.join();
  second.join();
  EXPECT_EQ(most.load(), 1);
  // The first found no ledger (its empty folder is gone again); the second set aside the
  // ledger the first brought in.
  EXPECT_TRUE(fs::exists(asides[0] / "brisvale.json") != fs::exists(asides[1] / "brisvale.json") ||
              (asides[0] == asides[1] && fs::exists(asides[0] / "brisvale.json")));
  EXPECT_EQ(read_file(app.data_dir / "brisvale.json"), testing::key_file_text());
  EXPECT_FALSE(app.state->restoring.load());
}

}  // namespace
}  // namespace brisvale::backup
