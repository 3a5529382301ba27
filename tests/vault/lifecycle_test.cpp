#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "crypto/db_key.h"
#include "vault/ledger_files.h"
#include "vault/lock.h"
#include "vault/reset.h"
#include "vault_support.h"

namespace brisvale {
namespace {

using namespace testing;
namespace fs = std::filesystem;

std::string locked_error(const std::function<void()>& f) {
  try {
    f();
  } catch (const CommandError& e) {
    return e.what();
  }
  return "no error";
}

TEST(VaultLock, ClosesTheLedgerWipesTheKeyAndRemovesDecryptedCopies) {
  TestApp app;
  create_ledger(app);
  fs::create_directories(app.data_dir / "tmp" / "a");
  write_text(app.data_dir / "tmp" / "a" / "tax.pdf", "plain");
  app.state->token_cache.with([](auto& t) { t = CachedToken{"access", 1}; });

  EXPECT_TRUE(app.ok("vault_lock").is_null());
  EXPECT_FALSE(unlocked(app));
  EXPECT_TRUE(exists(app));
  EXPECT_FALSE(fs::exists(app.data_dir / "tmp"));
  EXPECT_FALSE(app.state->token_cache.with([](auto& t) { return t.has_value(); }));
  EXPECT_EQ(locked_error([&] { crypto::documents_key(*app.state); }), "locked");
  EXPECT_EQ(locked_error([&] { app.state->key_copy(); }), "locked");
  EXPECT_TRUE(app.ok("vault_lock").is_null());  // twice is harmless
}

TEST(VaultLock, SkipsPoisonedSlotsAndStillLocksTheRest) {
  TestApp app;
  create_ledger(app);
  app.state->token_cache.poison();
  EXPECT_TRUE(app.ok("vault_lock").is_null());
  EXPECT_FALSE(unlocked(app));
}

struct FakeBackup {
  std::atomic<int> runs{0};
  std::atomic<bool> saw_cancel{false};
  vault::FinalBackup hooks(bool due, bool hang) {
    return {[due](Context&) { return due; },
            [this, hang](Context&, const CancelToken& cancel) -> std::string {
              ++runs;
              if (!hang) throw CommandError("A backup is already running");
              while (!cancel.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
              saw_cancel = true;
              return "abandoned";
            }};
  }
};

TEST(VaultLock, GivesADueBackupItsTimeThenLocksAnyway) {
  TestApp app;
  create_ledger(app);
  FakeBackup fake;
  const auto start = std::chrono::steady_clock::now();
  vault::finish_and_lock(app.context, fake.hooks(true, true), std::chrono::milliseconds(300));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_EQ(fake.runs, 1);
  EXPECT_FALSE(unlocked(app));
  for (int i = 0; i < 200 && !fake.saw_cancel; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(fake.saw_cancel);  // the abandoned run is told to stop
}

TEST(VaultLock, NothingDueOrARunAlreadyGoingLocksAtOnce) {
  for (const bool due : {false, true}) {
    TestApp app;
    create_ledger(app);
    FakeBackup fake;
    vault::finish_and_lock(app.context, fake.hooks(due, false), std::chrono::seconds(20));
    EXPECT_EQ(fake.runs, due ? 1 : 0);
    EXPECT_FALSE(unlocked(app));
  }
}

TEST(VaultChangePassword, ReSealsOnlyThePasswordCopy) {
  TestApp app;
  const std::string recovery = create_ledger(app);
  app.ok("vault_lock");
  Json before = key_file(app);
  before["version"] = 2;  // a newer format number is kept as it is
  write_text(app.data_dir / "brisvale.json", before.dump(2));

  EXPECT_EQ(
      app.error("vault_change_password", {{"oldPassword", "wrong"}, {"newPassword", "short"}}),
      "Use at least 8 characters");
  EXPECT_EQ(app.error("vault_change_password",
                      {{"oldPassword", "wrong one"}, {"newPassword", "a new password"}}),
            "Current password is wrong");
  EXPECT_EQ(key_file(app), before);

  EXPECT_TRUE(app.ok("vault_change_password",
                     {{"oldPassword", kPassword}, {"newPassword", "a new password"}})
                  .is_null());
  EXPECT_FALSE(unlocked(app));  // a change leaves the vault as it found it
  Json after = key_file(app);
  EXPECT_NE(after["pw_salt"], before["pw_salt"]);
  EXPECT_NE(after["pw_wrapped"], before["pw_wrapped"]);
  after["pw_salt"] = before["pw_salt"];
  after["pw_wrapped"] = before["pw_wrapped"];
  EXPECT_EQ(after, before);

  EXPECT_EQ(app.error("vault_unlock", {{"password", kPassword}}), "Wrong password");
  app.ok("vault_unlock", {{"password", "a new password"}});
  app.ok("vault_change_password",
         {{"oldPassword", "a new password"}, {"newPassword", "third password"}});
  EXPECT_TRUE(unlocked(app));
  app.ok("vault_lock");
  app.ok("vault_recover", {{"recoveryKey", recovery}, {"newPassword", "fourth password"}});
  EXPECT_TRUE(unlocked(app));
}

TEST(VaultRecover, AcceptsTheKeyHoweverItIsTyped) {
  TestApp app;
  const std::string shown = create_ledger(app);
  std::string bare, spaced, lower;
  for (char c : shown) {
    if (c != '-') bare += c;
    spaced += c == '-' ? ' ' : c;
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  int n = 0;
  for (const std::string& typed : {shown, bare, spaced, lower, " " + shown + "\n"}) {
    app.ok("vault_lock");
    const std::string password = "recovered password " + std::to_string(++n);
    app.ok("vault_recover", {{"recoveryKey", typed}, {"newPassword", password}});
    EXPECT_TRUE(unlocked(app)) << typed;
    app.ok("vault_lock");
    app.ok("vault_unlock", {{"password", password}});
  }
}

TEST(VaultRecover, AnotherLedgersKeyChangesNothing) {
  TestApp app, other;
  create_ledger(app);
  const std::string foreign = create_ledger(other);
  app.ok("vault_lock");
  const std::string before = read_text(app.data_dir / "brisvale.json");
  EXPECT_EQ(app.error("vault_recover", {{"recoveryKey", foreign}, {"newPassword", "whatever pw"}}),
            "That recovery key doesn't match this ledger");
  EXPECT_EQ(app.error("vault_recover", {{"recoveryKey", foreign}, {"newPassword", "short"}}),
            "Use at least 8 characters");
  EXPECT_EQ(read_text(app.data_dir / "brisvale.json"), before);
  EXPECT_FALSE(unlocked(app));

  TestApp empty;
  EXPECT_EQ(
      empty.error("vault_recover", {{"recoveryKey", foreign}, {"newPassword", "whatever pw"}}),
      "No ledger found");
  EXPECT_EQ(
      empty.error("vault_change_password", {{"oldPassword", "a"}, {"newPassword", "whatever pw"}}),
      "No ledger found");
}

void add_docs(TestApp& app) {
  fs::create_directories(app.data_dir / "docs");
  write_text(app.data_dir / "docs" / "abc.bin", "sealed");
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(VaultStartOver, MovesExactlyTheLedgerFilesAside) {
  TestApp app;
  EXPECT_EQ(app.error("vault_start_over"), "There's no ledger on this device to set aside");
  create_ledger(app);
  add_docs(app);
  fs::create_directories(app.data_dir / "tmp");
  // A journal left by an interrupted write belongs to this database and goes with it.
  write_text(app.data_dir / "brisvale.db-journal", "journal");
  const fs::path folder = app.ok("vault_start_over").get<std::string>();
  EXPECT_EQ(folder.parent_path(), app.data_dir / "backups");
  EXPECT_TRUE(is_set_aside_name(folder, "locked-ledger")) << folder;
  EXPECT_EQ(names_in(folder),
            (std::set<std::string>{"brisvale.db", "brisvale.db-journal", "brisvale.json", "docs"}));
  EXPECT_EQ(read_text(folder / "docs" / "abc.bin"), "sealed");
  EXPECT_EQ(names_in(app.data_dir), (std::set<std::string>{".tamsel-migration-done", "backups",
                                                            ".ledger-swap-done.json"}));
  EXPECT_FALSE(exists(app));
  EXPECT_FALSE(unlocked(app));
}

TEST(VaultStartOver, NeedsBothLedgerFiles) {
  TestApp app;
  write_text(app.data_dir / "brisvale.json", "{}");
  EXPECT_EQ(app.error("vault_start_over"), "There's no ledger on this device to set aside");
  fs::remove(app.data_dir / "brisvale.json");
  write_text(app.data_dir / "brisvale.db", "");
  EXPECT_EQ(app.error("vault_start_over"), "There's no ledger on this device to set aside");
  EXPECT_FALSE(fs::exists(app.data_dir / "backups"));
}

TEST(SetAside, TheJournalTravelsWithTheDatabaseAndNothingIsOverwritten) {
  TestApp app;
  write_text(app.data_dir / "brisvale.db", "db");
  write_text(app.data_dir / "brisvale.db-journal", "journal");
  write_text(app.data_dir / "brisvale.json", "key");
  const fs::path first = vault::set_aside_dir(app.data_dir, "pre-restore");
  const fs::path second = vault::set_aside_dir(app.data_dir, "pre-restore");
  EXPECT_NE(first, second);  // the same second still gets a folder of its own

  write_text(second / "brisvale.json", "already here");
  EXPECT_THROW(vault::move_ledger_files(*app.state, second), CommandError);
  EXPECT_EQ(read_text(second / "brisvale.json"), "already here");
  // A failed move puts back what it had moved: the journal stays beside its database.
  EXPECT_EQ(read_text(app.data_dir / "brisvale.db-journal"), "journal");
  EXPECT_EQ(read_text(app.data_dir / "brisvale.db"), "db");
  EXPECT_EQ(read_text(app.data_dir / "brisvale.json"), "key");

  vault::move_ledger_files(*app.state, first);
  EXPECT_EQ(names_in(first),
            (std::set<std::string>{"brisvale.db", "brisvale.db-journal", "brisvale.json"}));
}

TEST(SetAside, StampsFoldersInUtc) {
  TestApp app;
  const char* old_tz = std::getenv("TZ");
  setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: the local date is nearly always another day
  tzset();
  const std::time_t now = std::time(nullptr);
  const fs::path folder = vault::set_aside_dir(app.data_dir, "pre-reset");
  old_tz ? setenv("TZ", old_tz, 1) : unsetenv("TZ");
  tzset();
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &utc);
  EXPECT_EQ(folder.filename().string().substr(0, 18), std::string("pre-reset-") + date);
}

TEST(VaultReset, ProvesThePasswordBeforeAnythingMoves) {
  TestApp app;
  create_ledger(app);
  EXPECT_EQ(app.error("vault_reset", {{"password", "not it"}}), "Wrong password");
  EXPECT_FALSE(fs::exists(app.data_dir / "backups"));
  EXPECT_TRUE(unlocked(app));
  TestApp empty;
  EXPECT_EQ(empty.error("vault_reset", {{"password", kPassword}}), "No ledger found");
}

TEST(VaultReset, WritesTheSafetyArchiveThenSetsTheLedgerAside) {
  TestApp app;
  create_ledger(app);
  add_docs(app);
  fs::path archived;
  std::string password = kPassword;
  const fs::path folder = vault::reset_ledger(
      app.context, crypto::SecretBytes::take(password), [&](Context& ctx, const fs::path& p) {
        EXPECT_TRUE(ctx.state.db.with([](auto& c) { return c.has_value(); }));  // still open
        archived = p;
        write_text(p, "zip");
      });
  EXPECT_EQ(archived, folder / "brisvale-backup-before-reset.zip");
  EXPECT_TRUE(is_set_aside_name(folder, "pre-reset")) << folder;
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"brisvale-backup-before-reset.zip",
                                                     "brisvale.db", "brisvale.json", "docs"}));
  EXPECT_EQ(names_in(app.data_dir), (std::set<std::string>{".tamsel-migration-done", "backups",
                                                            ".ledger-swap-done.json"}));
  EXPECT_FALSE(exists(app));
  EXPECT_FALSE(unlocked(app));
}

TEST(VaultReset, AFailedArchiveLeavesTheLedgerOpenAndInPlace) {
  TestApp app;
  create_ledger(app);
  std::string password = kPassword;
  EXPECT_EQ(locked_error([&] {
              vault::reset_ledger(app.context, crypto::SecretBytes::take(password),
                                  [](Context&, const fs::path&) { throw CommandError("locked"); });
            }),
            "locked");
  EXPECT_TRUE(exists(app));
  EXPECT_TRUE(unlocked(app));
  // Nothing was set aside: neither the half-written archive nor its folder stays.
  EXPECT_TRUE(fs::is_empty(app.data_dir / "backups"));

  EXPECT_EQ(locked_error([&] {
              std::string again = kPassword;
              vault::reset_ledger(app.context, crypto::SecretBytes::take(again),
                                  [](Context&, const fs::path& dest) {
                                    std::ofstream(dest.string() + ".part") << "half";
                                    throw CommandError("No space left on device");
                                  });
            }),
            "No space left on device");
  EXPECT_TRUE(fs::is_empty(app.data_dir / "backups"));
}

}  // namespace
}  // namespace brisvale
