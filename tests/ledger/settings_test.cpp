/*
 * Pins down how settings are stored and read through get_setting and set_setting on an open
 * ledger. The two helpers borrow the connection with with_db for a single call, so each read sees
 * what earlier writes left in the table.
 */
#include <gtest/gtest.h>

#include "ledger/settings.h"
#include "ledger_support.h"

namespace brisvale {
namespace {

using testing::LedgerApp;

std::optional<std::string> read(LedgerApp& app, const std::string& key) {
  return app.state->with_db([&](ledger::Connection& db) { return ledger::get_setting(db, key); });
}

void write(LedgerApp& app, const std::string& key, const std::string& value) {
  app.state->with_db([&](ledger::Connection& db) { ledger::set_setting(db, key, value); });
}

TEST(Settings, ReadsTextAndNothingElse) {
  LedgerApp app;
  EXPECT_EQ(read(app, "never_written"), std::nullopt);
  write(app, "cleared", "");
  // An empty string must stay distinct from a key without a row, which reads as nullopt.
  EXPECT_EQ(read(app, "cleared"), "");
  // Values the page wrote with other types: numbers become text, the rest read as none.
  app.execute("INSERT INTO settings (key, value) VALUES ('n', ?1), ('z', ?2), ('b', x'00'), "
              "('bad', CAST(x'61ff' AS TEXT))",
              Json::array({10, nullptr}));
  EXPECT_EQ(read(app, "n"), "10");
  EXPECT_EQ(read(app, "z"), std::nullopt);
  EXPECT_EQ(read(app, "b"), std::nullopt);
  // The bytes 61 ff are the letter a followed by a byte that is invalid in UTF-8, so the value has
  // SQLite's text type and still reads as none.
  EXPECT_EQ(read(app, "bad"), std::nullopt);
}

TEST(Settings, OneRowPerKeyHoldingTheLastValue) {
  LedgerApp app;
  write(app, "theme", "dark");
  write(app, "theme", "light");
  write(app, "theme", "light");
  EXPECT_EQ(app.query("SELECT key, value FROM settings WHERE key = 'theme'"),
            Json::parse(R"([{"key":"theme","value":"light"}])"));
  EXPECT_EQ(read(app, "theme"), "light");
}

TEST(Settings, AFailedWriteAnswersSqlitesMessageAndChangesNothing) {
  LedgerApp app;
  write(app, "theme", "dark");
  // The key already has a row, so the next write takes the update path and meets this trigger. It
  // is created after the first write, which has to succeed.
  app.execute("CREATE TRIGGER refuse BEFORE UPDATE ON settings "
              "BEGIN SELECT RAISE(ABORT, 'read-only for now'); END");
  try {
    write(app, "theme", "light");
    FAIL() << "written";
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "read-only for now");
  }
  EXPECT_EQ(read(app, "theme"), "dark");
  // A failing read is none, never an error.
  app.execute("DROP TABLE settings");
  EXPECT_EQ(read(app, "theme"), std::nullopt);
}

}  // namespace
}  // namespace brisvale
