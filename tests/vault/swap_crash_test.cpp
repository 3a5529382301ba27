// Restore, reset and start over move the ledger with several renames. These tests stop the
// move at each rename, by a failure and by ending the process as a crash would, then start
// again and check which ledger opens, with which password, and that every row is in it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "core/command_error.h"
#include "app/setup.h"
#include "backup/restore_job.h"
#include "ledger/open_ledger_db.h"
#include "vault/ledger_files.h"
#include "core/file_io.h"
#include "vault/ledger_swap.h"
#include "vault/reset.h"
#include "vault_support.h"

namespace brisvale {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::string kHomePassword = "home password";
const std::string kRestoredPassword = "restored password";
const std::set<std::string> kHomeMembers{"Asha", "Ravi", "Meera"};
const std::set<std::string> kRestoredMembers{"Kiran", "Lata"};

enum class Op { kRestore, kReset, kStartOver };
const char* op_name(Op op) {
  switch (op) {
    case Op::kRestore: return "restore";
    case Op::kReset: return "reset";
    case Op::kStartOver: return "start over";
  }
  return "";
}
// Renames each operation makes on a ledger with a database, key file and documents.
int renames_of(Op op) { return op == Op::kRestore ? 6 : 3; }

void add_members(TestApp& app, const std::set<std::string>& names) {
  for (const auto& name : names) {
    app.ok("db_execute",
           {{"sql", "INSERT INTO members(name) VALUES (?1)"}, {"params", Json::array({name})}});
  }
}

std::set<std::string> members(TestApp& app) {
  std::set<std::string> out;
  for (const auto& row :
       app.ok("db_query", {{"sql", "SELECT name FROM members"}, {"params", Json::array()}})) {
    out.insert(row["name"].get<std::string>());
  }
  return out;
}

// Which of the two passwords opens the ledger in the data directory, and what it holds.
struct Opened {
  std::string password;  // empty: neither opens
  std::set<std::string> rows;
};
Opened open_with_either(TestApp& app) {
  Opened out;
  for (const auto& password : {kHomePassword, kRestoredPassword}) {
    const Reply r = app.call("vault_unlock", {{"password", password}});
    if (!r.ok) continue;
    EXPECT_TRUE(out.password.empty()) << "both passwords open the ledger";
    out.password = password;
    out.rows = members(app);
    app.ok("vault_lock");
  }
  return out;
}

// A locked ledger of three members with one stored document, and a backup of another
// ledger (two members, its own password) to restore over it.
class SwapCrash : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    other_ = std::make_unique<TestApp>();
    other_->ok("vault_create", {{"password", kRestoredPassword}});
    add_members(*other_, kRestoredMembers);
    archive_ = other_->temp.path() / "other.zip";
    other_->ok("backup_local", {{"dest", archive_.string()}});
  }
  static void TearDownTestSuite() { other_.reset(); }

  void SetUp() override { fresh_ledger(); }
  void fresh_ledger() {
    app_ = std::make_unique<TestApp>();
    app_->ok("vault_create", {{"password", kHomePassword}});
    add_members(*app_, kHomeMembers);
    write_text(app_->temp.path() / "deed.pdf", "deed");
    app_->ok("doc_store", {{"path", (app_->temp.path() / "deed.pdf").string()}});
    app_->ok("vault_lock");
  }
  void TearDown() override { vault::set_move_step_for_tests({}); }

  // Runs the operation the way its command does, without the runtime (so it can run in a
  // forked child, which has no pool threads).
  void run(Op op) {
    switch (op) {
      case Op::kRestore:
        backup::run_restore(*app_->state, archive_);
        return;
      case Op::kReset: {
        // Reset proves the password on a locked ledger here; the archive is another test's.
        std::string typed = kHomePassword;
        vault::reset_ledger(app_->context, crypto::SecretBytes::take(typed),
                            [](Context&, const fs::path&) {});
        return;
      }
      case Op::kStartOver:
        vault::move_ledger_files(*app_->state, vault::set_aside_dir(app_->data_dir, "locked-ledger"));
        return;
    }
  }

  // The one set-aside folder the operation made.
  fs::path set_aside() {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(app_->data_dir / "backups")) {
      if (!e.path().filename().string().starts_with("staging-")) found.push_back(e.path());
    }
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? fs::path() : found.front();
  }

  // The set-aside ledger, moved into a data directory of its own, opens with its password
  // and holds every row.
  void expect_aside_holds_home_ledger(const fs::path& aside) {
    TestApp elsewhere;
    for (const char* item : {"brisvale.db", "brisvale.json", "docs"}) {
      ASSERT_TRUE(fs::exists(aside / item)) << item;
      fs::rename(aside / item, elsewhere.data_dir / item);
    }
    const Opened opened = open_with_either(elsewhere);
    EXPECT_EQ(opened.password, kHomePassword);
    EXPECT_EQ(opened.rows, kHomeMembers);
  }

  inline static std::unique_ptr<TestApp> other_;
  inline static fs::path archive_;
  std::unique_ptr<TestApp> app_;
};

// Ends the process at rename number `stop` (0-based); at `stop` == the count, right after
// the last rename, before the swap's record is removed.
vault::MoveStep crash_at(int stop, int count) {
  auto done = std::make_shared<int>(0);
  return [=](const fs::path& from, const fs::path& to) {
    if (*done == stop) kill(getpid(), SIGKILL);
    vault::durable_move(from, to);
    if (++*done == count && stop == count) kill(getpid(), SIGKILL);
  };
}

TEST_F(SwapCrash, AKillAtAnyRenameLeavesOneWholeLedgerAfterTheNextStart) {
  bool first = true;
  for (Op op : {Op::kRestore, Op::kReset, Op::kStartOver}) {
    for (int stop = 0; stop <= renames_of(op); ++stop) {
      SCOPED_TRACE(std::string(op_name(op)) + ", killed at rename " + std::to_string(stop));
      if (!std::exchange(first, false)) fresh_ledger();
      vault::set_move_step_for_tests(crash_at(stop, renames_of(op)));
      const pid_t child = fork();
      if (child == 0) {
        try {
          run(op);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "the child's %s failed: %s\n", op_name(op), e.what());
        }
        _exit(0);  // not reached when the kill came
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the move finished before the chosen rename";
      vault::set_move_step_for_tests({});

      // The next start.
      EXPECT_EQ(vault::finish_interrupted_swap(app_->data_dir), std::nullopt);
      EXPECT_FALSE(fs::exists(app_->data_dir / vault::kSwapRecordName));
      // What the lock screen is told: which operation was finished, and where the previous
      // ledger is.
      const Json notice = app_->ok("vault_status")["interrupted_swap"];
      EXPECT_EQ(notice.value("op", ""), op == Op::kRestore ? "restore"
                                        : op == Op::kReset ? "reset"
                                                           : "start_over");
      EXPECT_EQ(notice.value("finished", false), true);
      EXPECT_EQ(notice.value("aside", ""), set_aside().string());
      if (op == Op::kRestore) {
        const Opened opened = open_with_either(*app_);
        EXPECT_EQ(opened.password, kRestoredPassword);
        EXPECT_EQ(opened.rows, kRestoredMembers);
        expect_aside_holds_home_ledger(set_aside());
      } else {
        // The set-aside is finished: no ledger here, the whole previous one in its folder.
        EXPECT_FALSE(exists(*app_));
        EXPECT_FALSE(fs::exists(app_->data_dir / "docs"));
        expect_aside_holds_home_ledger(set_aside());
      }
      EXPECT_TRUE(fs::exists(app_->data_dir / ".tamsel-migration-done"));
    }
  }
}

TEST_F(SwapCrash, AFailureAtAnyRenamePutsThePreviousLedgerBack) {
  for (Op op : {Op::kRestore, Op::kReset, Op::kStartOver}) {
    for (int stop = 0; stop < renames_of(op); ++stop) {
      SCOPED_TRACE(std::string(op_name(op)) + ", failed at rename " + std::to_string(stop));
      int done = 0;
      vault::set_move_step_for_tests([&](const fs::path& from, const fs::path& to) {
        if (done++ == stop) throw CommandError("No space left on device");
        vault::durable_move(from, to);
      });
      try {
        run(op);
        ADD_FAILURE() << "the operation succeeded";
      } catch (const CommandError& e) {
        EXPECT_STREQ(e.what(), "No space left on device");
      }
      vault::set_move_step_for_tests({});
      EXPECT_FALSE(fs::exists(app_->data_dir / vault::kSwapRecordName));
      const Opened opened = open_with_either(*app_);
      EXPECT_EQ(opened.password, kHomePassword);
      EXPECT_EQ(opened.rows, kHomeMembers);
      EXPECT_TRUE(fs::exists(app_->data_dir / "docs"));
      fresh_ledger();
    }
  }
}

TEST_F(SwapCrash, ARestoreWhoseStagedPartsAreGoneIsRolledBack) {
  // Killed after the database moved in; then the staged key file is lost before the start.
  vault::set_move_step_for_tests(crash_at(4, renames_of(Op::kRestore)));
  const pid_t child = fork();
  if (child == 0) {
    run(Op::kRestore);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  vault::set_move_step_for_tests({});
  fs::path staging;
  for (const auto& e : fs::directory_iterator(app_->data_dir / "backups")) {
    if (e.path().filename().string().starts_with("staging-")) staging = e.path();
  }
  ASSERT_FALSE(staging.empty());
  fs::remove(staging / "brisvale.json");

  // The next start, through the real setup step.
  {
    auto env = [&](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "XDG_DATA_HOME") return app_->temp.path().string();
      return std::nullopt;
    };
    auto restarted = Application::setup(env, app_->opener, ServiceUrls::defaults());
    EXPECT_EQ(restarted->state().data_dir, app_->data_dir);
  }
  const Json notice = app_->ok("vault_status")["interrupted_swap"];
  EXPECT_EQ(notice["op"], "restore");
  EXPECT_EQ(notice["finished"], false);
  EXPECT_TRUE(notice["aside"].is_null());
  const Opened opened = open_with_either(*app_);
  EXPECT_EQ(opened.password, kHomePassword);
  EXPECT_EQ(opened.rows, kHomeMembers);
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_FALSE(fs::exists(app_->data_dir / vault::kSwapRecordName));
}

// The next start, through the real setup step.
void restart(TestApp& app) {
  auto env = [&](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "XDG_DATA_HOME") return app.temp.path().string();
    return std::nullopt;
  };
  auto restarted = Application::setup(env, app.opener, ServiceUrls::defaults());
  EXPECT_EQ(restarted->state().data_dir, app.data_dir);
}

// Ends a restore of `archive` in a child process at rename `stop`, leaving its record live.
void kill_restore_at(TestApp& app, const fs::path& archive, int stop) {
  vault::set_move_step_for_tests(crash_at(stop, renames_of(Op::kRestore)));
  const pid_t child = fork();
  if (child == 0) {
    backup::run_restore(*app.state, archive);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  vault::set_move_step_for_tests({});
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST_F(SwapCrash, TheNoticeStaysUntilALedgerOpensAndAFreshSwapReplacesIt) {
  kill_restore_at(*app_, archive_, 2);
  restart(*app_);
  EXPECT_EQ(app_->ok("vault_status")["interrupted_swap"]["op"], "restore");
  // A wrong password leaves the notice for the next try, and itself says which one is wanted.
  EXPECT_EQ(app_->error("vault_unlock", {{"password", kHomePassword}}),
            "Wrong password. This is the restored backup: use the password it was made with.");
  restart(*app_);
  EXPECT_FALSE(app_->ok("vault_status")["interrupted_swap"].is_null());
  app_->ok("vault_unlock", {{"password", kRestoredPassword}});
  app_->ok("vault_lock");
  EXPECT_TRUE(app_->ok("vault_status")["interrupted_swap"].is_null());

  // A swap that completes speaks for itself: an earlier notice goes.
  kill_restore_at(*app_, archive_, 1);
  restart(*app_);
  ASSERT_FALSE(app_->ok("vault_status")["interrupted_swap"].is_null());
  vault::move_ledger_files(*app_->state, vault::set_aside_dir(app_->data_dir, "locked-ledger"));
  EXPECT_TRUE(app_->ok("vault_status")["interrupted_swap"].is_null());
}

TEST_F(SwapCrash, AStartRemovesLeftoversOfInterruptedWorkAndHonoursALiveRecord) {
  const fs::path backups = app_->data_dir / "backups";
  // Left by a kill while unpacking, and at the writes of the swap record, the key file and a
  // document.
  fs::create_directories(backups / "staging-unpacking" / "docs");
  write_text(backups / "staging-unpacking" / "brisvale.db", "half a database");
  write_text(backups / "staging-unpacking" / "docs" / "a1.bin", "half a document");
  const std::vector<fs::path> litter = {
      backups / "staging-unpacking",
      app_->data_dir / (std::string(vault::kSwapRecordName) + ".tmp"),
      app_->data_dir / "brisvale.json.tmp",
      app_->data_dir / "docs" / "0f1e.bin.part",
  };
  for (const auto& file : std::vector<fs::path>(litter.begin() + 1, litter.end())) {
    write_text(file, "torn");
  }
  // Another copy of the program, started since, is unpacking into this one.
  fs::create_directories(backups / "staging-running");
  fs::last_write_time(backups / "staging-running",
                      fs::file_time_type::clock::now() + std::chrono::hours(1));
  // And a restore killed part-way, whose record names its own staging folder.
  kill_restore_at(*app_, archive_, 4);

  restart(*app_);

  for (const auto& path : litter) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(backups / "staging-running"));
  EXPECT_FALSE(fs::exists(app_->data_dir / vault::kSwapRecordName));
  const Opened opened = open_with_either(*app_);
  EXPECT_EQ(opened.password, kRestoredPassword);
  EXPECT_EQ(opened.rows, kRestoredMembers);
  EXPECT_TRUE(fs::exists(app_->data_dir / "docs"));
}

TEST_F(SwapCrash, AStagingFolderIsKeptWhileAnUnfinishedRecordNamesIt) {
  kill_restore_at(*app_, archive_, 4);
  fs::path staging;
  for (const auto& e : fs::directory_iterator(app_->data_dir / "backups")) {
    if (e.path().filename().string().starts_with("staging-")) staging = e.path();
  }
  ASSERT_FALSE(staging.empty());
  // The swap cannot be finished at this start (something has taken the key file's name), so
  // the record stays, and with it the restored ledger's remaining staged parts.
  write_text(app_->data_dir / "brisvale.json", "in the way");
  restart(*app_);
  EXPECT_TRUE(fs::exists(app_->data_dir / vault::kSwapRecordName));
  EXPECT_TRUE(fs::exists(staging / "brisvale.json"));

  // A record that cannot even be read keeps every staging folder.
  write_text(app_->data_dir / vault::kSwapRecordName, "{damaged");
  restart(*app_);
  EXPECT_TRUE(fs::exists(staging / "brisvale.json"));
}

// The run that finishes a swap leaves word of it as well, so a kill before its window hears the
// answer still tells the next start; its own page, which has the answer, is not told twice.
TEST_F(SwapCrash, AFinishedSwapLeavesItsNoticeForTheNextRun) {
  run(Op::kRestore);
  EXPECT_TRUE(app_->ok("vault_status")["interrupted_swap"].is_null());
  const Json notice = vault::read_swap_notice(app_->data_dir, vault::NoticeOf::kAnyRun);
  EXPECT_EQ(notice["op"], "restore");
  EXPECT_EQ(notice["finished"], true);
  EXPECT_EQ(notice["aside"], set_aside().string());
  // The refusal itself names the password wanted now.
  EXPECT_EQ(app_->error("vault_unlock", {{"password", kHomePassword}}),
            "Wrong password. This is the restored backup: use the password it was made with.");

  // The program ended before its window heard the answer: the next run is told.
  Json written = Json::parse(read_text(app_->data_dir / vault::kSwapNoticeName));
  written["run"] = "an earlier run";
  write_text(app_->data_dir / vault::kSwapNoticeName, written.dump());
  restart(*app_);
  EXPECT_EQ(app_->ok("vault_status")["interrupted_swap"]["op"], "restore");
  app_->ok("vault_unlock", {{"password", kRestoredPassword}});
  EXPECT_TRUE(vault::read_swap_notice(app_->data_dir, vault::NoticeOf::kAnyRun).is_null());
}

// Set-aside folders nothing was moved into, and a reset's archive cut short, do not outlive the
// next start; a folder that holds a ledger, or that a live record names, stays.
TEST_F(SwapCrash, AStartRemovesEmptySetAsidesAndAResetsPartArchive) {
  const fs::path backups = app_->data_dir / "backups";
  for (const char* name : {"pre-restore-20260101-000000", "locked-ledger-20260101-000000",
                           "pre-reset-20260101-000000", "pre-reset-20260102-000000",
                           "pre-restore-20260102-000000"}) {
    fs::create_directories(backups / name);
  }
  write_text(backups / "pre-reset-20260101-000000" / "brisvale-backup-before-reset.zip.part", "half");
  write_text(backups / "pre-reset-20260102-000000" / "brisvale-backup-before-reset.zip", "whole");
  write_text(backups / "pre-restore-20260102-000000" / "brisvale.db", "a ledger");
  fs::create_directories(backups / "keep-me");

  restart(*app_);

  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(backups)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"pre-reset-20260102-000000", "pre-restore-20260102-000000",
                                         "keep-me"}));
}

TEST(SwapRecord, ARecordNamingFoldersOutsideTheSetAsidesMovesNothing) {
  TestApp app;
  create_ledger(app);
  app.ok("vault_lock");
  write_text(app.data_dir / vault::kSwapRecordName,
             R"({"aside":"../../elsewhere","staging":null,"had":["brisvale.db"]})");
  EXPECT_NE(vault::finish_interrupted_swap(app.data_dir), std::nullopt);
  EXPECT_TRUE(fs::exists(app.data_dir / "brisvale.db"));
  EXPECT_TRUE(exists(app));
}

TEST(VaultUnlock, AKeyFileWithoutItsDatabaseIsRefusedAndNothingIsMade) {
  TestApp app;
  const std::string recovery = create_ledger(app);
  app.ok("vault_lock");
  fs::remove(app.data_dir / "brisvale.db");
  const std::string key_file = read_text(app.data_dir / "brisvale.json");
  EXPECT_EQ(app.error("vault_unlock", {{"password", kPassword}}), ledger::kMissingDatabase);
  EXPECT_EQ(app.error("vault_recover", {{"recoveryKey", recovery}, {"newPassword", "a new one!"}}),
            ledger::kMissingDatabase);
  EXPECT_FALSE(fs::exists(app.data_dir / "brisvale.db"));
  EXPECT_EQ(read_text(app.data_dir / "brisvale.json"), key_file);
  EXPECT_FALSE(unlocked(app));
}

}  // namespace
}  // namespace brisvale
