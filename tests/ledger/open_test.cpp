/*
 * Checks what opening a ledger does to the file on disk and to the slots of the shared AppState. A
 * successful open fills the connection and key slots and moves a waiting token into the settings;
 * a refused one must leave the state locked. Cases start from a TestApp with no ledger open, or
 * from a LedgerApp whose ledger already is, then call open_ledger_db and look into the slots
 * through with. Failures arrive as CommandError and are compared by their exact text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ledger/settings.h"
#include "ledger_support.h"

namespace brisvale {
namespace {

using testing::int_on;
using testing::is_locked;
using testing::LedgerApp;
using testing::random_key;
using testing::TestApp;
using testing::write_ledger_at;

// Success comes back as the word "opened", so one comparison catches both an unexpected success
// and a wrong message. Other exception types pass through and fail the test.
std::string open_error(TestApp& app, SecretKey key) {
  try {
    ledger::open_ledger_db(*app.state, std::move(key));
  } catch (const CommandError& e) {
    return e.what();
  }
  return "opened";
}

// Binary mode and the stream-buffer iterator keep whitespace, zero bytes and line ends, so results
// can be compared byte for byte.
std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OpenLedger, FilesThatDoNotOpenWithTheKeyStayAsTheyWere) {
  TestApp app;
  const auto file = app.data_dir / ledger::kLedgerFileName;
  // The temporary stream dies at the end of this statement, which flushes and closes the file
  // before the open reads it.
  std::ofstream(file, std::ios::binary) << std::string(8192, 'x');
  EXPECT_EQ(open_error(app, random_key()), "Could not open the database with this key");
  EXPECT_EQ(file_bytes(file), std::string(8192, 'x'));
  EXPECT_TRUE(is_locked(*app.state));
}

TEST(OpenLedger, TheLedgerFileIsEncrypted) {
  LedgerApp app;
  app.execute("INSERT INTO members (name) VALUES ('Unmistakable Name')");
  const std::string bytes = file_bytes(app.file());
  // The explicit length takes in the zero byte that ends SQLite's plain header. Without it the
  // string would be 15 bytes long and differ from any 16-byte slice.
  EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(bytes.find("Unmistakable Name"), std::string::npos);
  EXPECT_EQ(bytes.find("CREATE TABLE"), std::string::npos);
}

TEST(OpenLedger, AFileThatCannotBeMadeAnswersSqlitesText) {
  testing::TempDir dir;
  AppState state(dir.path() / "missing" / "folder");
  try {
    ledger::open_ledger_db(state, random_key());
    FAIL() << "opened";
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "unable to open database file");
  }
  EXPECT_TRUE(is_locked(state));
}

TEST(OpenLedger, AWrongKeyIsRefused) {
  TestApp app;
  const auto file = app.data_dir / ledger::kLedgerFileName;
  write_ledger_at(file, random_key(), 9);
  const std::string before = file_bytes(file);
  EXPECT_EQ(open_error(app, random_key()), "Could not open the database with this key");
  EXPECT_EQ(file_bytes(file), before);
  EXPECT_TRUE(is_locked(*app.state));
}

TEST(OpenLedger, APendingRefreshTokenMovesIntoTheSettings) {
  // An empty token is still a value: it must reach the settings as "" and leave the slot holding
  // none.
  for (const std::string token : {"1//token", ""}) {
    SCOPED_TRACE(token);
    TestApp app;
    app.state->pending_refresh_token.with([&](auto& slot) { slot = token; });
    ledger::open_ledger_db(*app.state, random_key());
    EXPECT_EQ(app.state->with_db([](ledger::Connection& db) {
      return ledger::get_setting(db, "gdrive_refresh_token");
    }),
              token);
    EXPECT_FALSE(app.state->pending_refresh_token.with([](auto& slot) { return slot; }));
  }
}

TEST(OpenLedger, ATokenThatCannotBeWrittenStaysPending) {
  LedgerApp app;
  // The trigger is stored in the file rather than in the connection, so it still refuses the token
  // after the reopen below.
  app.execute(
      "CREATE TRIGGER refuse_token BEFORE INSERT ON settings WHEN NEW.key = 'gdrive_refresh_token' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  app.state->db.with([](auto& slot) { slot.reset(); });
  app.state->pending_refresh_token.with([](auto& slot) { slot = "1//token"; });
  ledger::open_ledger_db(*app.state, app.key.clone());
  EXPECT_EQ(app.state->pending_refresh_token.with([](auto& slot) { return slot; }), "1//token");
  EXPECT_TRUE(app.state->db.with([](auto& slot) { return slot.has_value(); }));
}

TEST(OpenLedger, OpeningAgainReplacesConnectionAndKey) {
  LedgerApp app;
  app.execute("INSERT INTO members (name) VALUES ('Asha')");
  const SecretKey same = app.key.clone();
  ledger::open_ledger_db(*app.state, app.key.clone());
  EXPECT_EQ(app.scalar("SELECT count(*) FROM members"), 1);
  const SecretKey held = app.state->key_copy();
  EXPECT_TRUE(std::equal(held.bytes().begin(), held.bytes().end(), same.bytes().begin()));
}

TEST(OpenLedger, APoisonedStateLeavesNoHalfOpenVault) {
  {
    // The two blocks poison one slot each and check that the other stays empty, whichever of them
    // the open reaches first.
    TestApp app;
    app.state->db_key.poison();
    EXPECT_EQ(open_error(app, random_key()), "state poisoned");
    EXPECT_FALSE(app.state->db.with([](auto& db) { return db.has_value(); }));
  }
  {
    TestApp app;
    app.state->db.poison();
    EXPECT_EQ(open_error(app, random_key()), "state poisoned");
    EXPECT_FALSE(app.state->db_key.with([](auto& key) { return key.has_value(); }));
  }
}

TEST(OpenLedger, TheCallersKeyCopyEndsZeroed) {
  TestApp app;
  SecretKey key = random_key();
  ledger::open_ledger_db(*app.state, std::move(key));
  EXPECT_TRUE(std::all_of(key.bytes().begin(), key.bytes().end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(int_on(app.data_dir / ledger::kLedgerFileName, app.state->key_copy(),
                   "PRAGMA user_version"),
            10);
}

}  // namespace
}  // namespace brisvale
