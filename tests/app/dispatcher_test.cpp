#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "app/command_table.h"
#include "support/test_context.h"

namespace brisvale {
namespace {

using testing::TestApp;

TEST(Dispatcher, KnowsExactlyTheThirtyEightCommands) {
  const std::set<std::string> expected = {"vault_status",
                                          "vault_create",
                                          "vault_unlock",
                                          "vault_lock",
                                          "vault_change_password",
                                          "vault_recover",
                                          "vault_reset",
                                          "vault_start_over",
                                          "db_query",
                                          "db_execute",
                                          "db_batch",
                                          "doc_store",
                                          "doc_open",
                                          "doc_export",
                                          "doc_delete",
                                          "market_quotes",
                                          "market_search",
                                          "market_history",
                                          "market_history_weekly",
                                          "market_price_on",
                                          "market_price_high_on",
                                          "market_dividends",
                                          "market_fx",
                                          "market_fx_history",
                                          "market_mf_history",
                                          "market_amfi_sync",
                                          "nse_equities",
                                          "nse_symbol_changes",
                                          "backup_local",
                                          "restore_local",
                                          "drive_connect",
                                          "drive_status",
                                          "drive_list",
                                          "drive_backup",
                                          "drive_restore",
                                          "drive_disconnect",
                                          "sheet_rows",
                                          "dev_route"};
  std::set<std::string> actual;
  for (const auto& e : command_table()) actual.insert(std::string(e.name));
  EXPECT_EQ(actual, expected);
  for (const auto& name : expected) {
    const CommandEntry* entry = find_command(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->name, name);
  }
}

// Every outside service at a closed loopback port: commands that reach out fail at once.
ServiceUrls unreachable() {
  ServiceUrls urls;
  for (std::string* field : {&urls.chart, &urls.search, &urls.fx, &urls.nav, &urls.amfi_portal,
                             &urls.amfi_www, &urls.nse, &urls.google_auth, &urls.google_token,
                             &urls.drive, &urls.drive_upload}) {
    *field = "http://127.0.0.1:9";
  }
  return urls;
}

TEST(Dispatcher, EveryCommandAnswersThroughTheRealPath) {
  TestApp app(unreachable());
  for (const auto& e : command_table()) {
    // With no arguments each command either answers, or fails with its own text; none
    // stays unanswered or is reported unknown.
    Reply r = app.call(std::string(e.name), Json::object(), std::chrono::seconds(90));
    if (!r.ok) {
      const auto text = r.value.get<std::string>();
      EXPECT_EQ(text.find("not found"), std::string::npos) << e.name << ": " << text;
      EXPECT_NE(text, "test: no answer in time") << e.name;
    }
  }
}

TEST(Dispatcher, NearMissNamesAreNotFound) {
  TestApp app;
  for (const std::string name : {"Vault_status", "vault_status ", "vault", "", "dev_route2",
                                 "market_history_weekly_", "plugin:dialog|open"}) {
    EXPECT_EQ(app.error(name), "Command " + name + " not found");
  }
}

TEST(Dispatcher, ArgumentErrorsNameKeyCommandAndReason) {
  TestApp app;
  EXPECT_EQ(app.error("vault_unlock"),
            "invalid args `password` for command `vault_unlock`: command vault_unlock missing "
            "required key password");
  EXPECT_EQ(app.error("market_price_on", {{"symbol", "X"}}),
            "invalid args `date` for command `market_price_on`: command market_price_on "
            "missing required key date");
}

TEST(Dispatcher, WrongJsonTypeGivesTheReadersMessage) {
  const Json args = {{"password", 42}, {"extra", "ignored"}};
  const Args reader(args, "vault_unlock");
  try {
    reader.get<std::string>("password");
    FAIL() << "a number was read as text";
  } catch (const CommandError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("invalid args `password` for command `vault_unlock`: ", 0), 0u) << text;
    EXPECT_NE(text.find("string"), std::string::npos) << text;
  }
}

TEST(Dispatcher, VaultStatusIsCompactInKeyOrder) {
  TestApp app;
  Reply r = app.call("vault_status", {{"ignored", 1}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(to_wire(r.value),
            R"({"exists":false,"unlocked":false,"data_dir":")" + app.data_dir.string() +
                R"(","ledger":null})");
}

TEST(Dispatcher, VaultStatusNeedsBothLedgerFiles) {
  TestApp app;
  std::ofstream(app.data_dir / "brisvale.json") << "{}";
  EXPECT_FALSE(app.ok("vault_status")["exists"]);
  std::ofstream(app.data_dir / "brisvale.db") << "";
  EXPECT_TRUE(app.ok("vault_status")["exists"]);
}

TEST(Dispatcher, PoisonedDbReadsAsLockedForStatusAndFailsCommands) {
  TestApp app;
  app.state->db.poison();
  EXPECT_FALSE(app.ok("vault_status")["unlocked"]);
  EXPECT_THROW(app.state->with_db([](auto&) { return 0; }), CommandError);
  try {
    app.state->with_db([](auto&) { return 0; });
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "state poisoned");
  }
}

TEST(Dispatcher, DevRouteAnswersNullWhateverItIsGiven) {
  TestApp app;
  EXPECT_TRUE(app.ok("dev_route").is_null());
  EXPECT_TRUE(app.ok("dev_route", {{"path", "/x"}, {"n", 3}}).is_null());
}

TEST(Dispatcher, RepliesReplaceInvalidUtf8) {
  // The replacement character travels as an escape, as everything outside ASCII does.
  EXPECT_EQ(to_wire(Json(std::string("a\xff"
                                     "b"))),
            R"("a\ufffdb")");
}

}  // namespace
}  // namespace brisvale
