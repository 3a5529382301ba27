#include <gtest/gtest.h>

#include "ledger/migrations.h"
#include "ledger_support.h"

namespace brisvale {
namespace {

using testing::exec_on;
using testing::int_on;
using testing::is_locked;
using testing::LedgerApp;
using testing::random_key;
using testing::TestApp;
using testing::write_ledger_at;

// Every schema object as SQLite records it, in one text, to compare two ledgers' schemas.
std::string schema_of(LedgerApp& app) {
  return app
      .query("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name")
      .dump();
}

TEST(Migrations, ThereAreTenScriptsInFileNameOrder) {
  const auto scripts = embedded_migrations();
  ASSERT_EQ(scripts.size(), 10u);
  EXPECT_EQ(ledger::kSchemaVersion, 10);
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    EXPECT_EQ(std::stoi(std::string(scripts[i].path.substr(0, 3))), static_cast<int>(i + 1))
        << scripts[i].path;
  }
}

TEST(Migrations, ANewLedgerHasTheWholeSchema) {
  LedgerApp app;
  EXPECT_EQ(app.scalar("PRAGMA user_version"), 10);
  Json tables = app.query(
      "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  std::vector<std::string> names;
  for (const Json& row : tables) names.push_back(row["name"].get<std::string>());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "assets", "backup_state", "documents", "folios", "fx_rates", "history",
                       "imports", "income", "instruments", "kept_figures", "ledger_changes",
                       "members", "mf_schemes", "notes", "prices", "property_entries",
                       "property_values", "settings", "sips", "snapshots", "transactions"}));
  Json indexes = app.query(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
  std::vector<std::string> index_names;
  for (const Json& row : indexes) index_names.push_back(row["name"].get<std::string>());
  EXPECT_EQ(index_names,
            (std::vector<std::string>{"ix_documents_asset", "ix_income_member", "ix_mf_isin",
                                      "ix_mf_isin2", "ix_property_entries_asset",
                                      "ix_sips_position", "ix_txn_instr", "ux_instr_amfi",
                                      "ux_instr_symbol"}));
  EXPECT_EQ(app.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND "
                       "name LIKE 'backup\\_%\\_%' ESCAPE '\\'"),
            39);
  // Every table but the counts and the figures kept from them moves the figures' count.
  EXPECT_EQ(app.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND "
                       "name LIKE 'changes\\_%\\_%' ESCAPE '\\'"),
            3 * 18);
  EXPECT_EQ(app.scalar("SELECT count(*) FROM kept_figures"), 0);
  EXPECT_EQ(app.scalar("SELECT count(*) FROM ledger_changes WHERE id = 1 AND n >= 0"), 1);
  EXPECT_EQ(app.query("SELECT * FROM backup_state"),
            Json::parse(R"j([{"backed_up_seq":0,"changed_at":null,"id":1,"seq":1}])j"));
  // Columns added by later scripts sit at the end of their tables.
  EXPECT_EQ(app.query("SELECT name FROM pragma_table_info('members') WHERE cid >= 8").dump(),
            R"j([{"name":"residency"},{"name":"tax_slab"}])j");
  EXPECT_EQ(app.query("SELECT name FROM pragma_table_info('instruments') WHERE cid >= 11")
                .dump(),
            R"j([{"name":"fmv_2018"},{"name":"data"}])j");
}

// A ledger left at any version reaches 10 with exactly the schema of a new one.
TEST(Migrations, EveryEarlierVersionReachesTheCurrentSchema) {
  LedgerApp fresh;
  const std::string expected = schema_of(fresh);
  for (int version = 0; version <= 10; ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    TestApp app;
    const SecretKey key = random_key();
    const auto file = app.data_dir / ledger::kLedgerFileName;
    write_ledger_at(file, key, version);
    ledger::open_ledger_db(*app.state, key.clone());
    EXPECT_EQ(app.ok("db_query", {{"sql", "PRAGMA user_version"}, {"params", Json::array()}}),
              Json::parse(R"j([{"user_version":10}])j"));
    EXPECT_EQ(app.ok("db_query", {{"sql", "SELECT type, name, tbl_name, sql FROM sqlite_master "
                                          "ORDER BY type, name"},
                                  {"params", Json::array()}})
                  .dump(),
              expected);
  }
}

TEST(Migrations, AFailingScriptLeavesTheVersionBeforeItAndNamesItself) {
  TestApp app;
  const SecretKey key = random_key();
  const auto file = app.data_dir / ledger::kLedgerFileName;
  write_ledger_at(file, key, 6);
  // Script 7 adds a column, then creates this index: the column must go back out with it.
  exec_on(file, key, "CREATE INDEX ix_documents_asset ON documents(id)");
  try {
    ledger::open_ledger_db(*app.state, key.clone());
    FAIL() << "opened";
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "migration 7: index ix_documents_asset already exists");
  }
  EXPECT_TRUE(is_locked(*app.state));
  EXPECT_EQ(int_on(file, key, "PRAGMA user_version"), 6);
  EXPECT_EQ(int_on(file, key,
                   "SELECT count(*) FROM pragma_table_info('property_entries') "
                   "WHERE name = 'data'"),
            0);

  // Once the obstacle is gone the next open starts again with script 7.
  exec_on(file, key, "DROP INDEX ix_documents_asset");
  ledger::open_ledger_db(*app.state, key.clone());
  EXPECT_EQ(int_on(file, key, "PRAGMA user_version"), 10);
}

TEST(Migrations, ALedgerFromANewerProgramIsNotTouched) {
  TestApp app;
  const SecretKey key = random_key();
  const auto file = app.data_dir / ledger::kLedgerFileName;
  write_ledger_at(file, key, 10);
  exec_on(file, key, "PRAGMA user_version = 11");
  try {
    ledger::open_ledger_db(*app.state, key.clone());
    FAIL() << "opened";
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(),
                 "This ledger was made by a newer version of Brisvale. Update the program to "
                 "open it.");
  }
  EXPECT_TRUE(is_locked(*app.state));
  EXPECT_EQ(int_on(file, key, "PRAGMA user_version"), 11);
}

// Script 6 moves each property's purchase and current value into its ledger.
TEST(Migrations, PropertyFiguresMoveIntoTheLedger) {
  TestApp app;
  const SecretKey key = random_key();
  const auto file = app.data_dir / ledger::kLedgerFileName;
  write_ledger_at(file, key, 5);
  exec_on(file, key, R"sql(
    INSERT INTO assets (id, type, name, data) VALUES
      (1, 'real_estate', 'Flat', '{"purchase_date":"2015-04-01","purchase_price":"5000000","current_value":9000000}'),
      (2, 'real_estate', 'Plot', '{"purchase_price":0,"current_value":0}'),
      (3, 'real_estate', 'Shop', '{"purchase_date":"2019-01-01","purchase_price":0,"current_value":"250","valued_on":"2020-03-31"}'),
      (4, 'real_estate', 'Broken', 'not json {'),
      (5, 'fd', 'Deposit', '{"purchase_date":"2015-04-01","purchase_price":100,"current_value":100}');
  )sql");
  ledger::open_ledger_db(*app.state, key.clone());
  auto rows = [&](const std::string& sql) {
    return app.ok("db_query", {{"sql", sql}, {"params", Json::array()}});
  };
  EXPECT_EQ(rows("SELECT asset_id, date, kind, amount, note, frequency, end_date, data "
                 "FROM property_entries"),
            Json::parse(R"j([{"amount":5000000.0,"asset_id":1,"data":"{}","date":"2015-04-01",
              "end_date":null,"frequency":null,"kind":"purchase",
              "note":"Purchase price (incl. registration)"}])j"));
  EXPECT_EQ(rows("SELECT asset_id, CASE WHEN date = date('now') THEN 'today' ELSE date END "
                 "AS date, value, source FROM property_values ORDER BY asset_id"),
            Json::parse(R"j([
              {"asset_id":1,"date":"today","source":"Own estimate","value":9000000.0},
              {"asset_id":3,"date":"2020-03-31","source":"Own estimate","value":250.0}
            ])j"));
  EXPECT_EQ(rows("SELECT id, data FROM assets ORDER BY id"),
            Json::parse(R"j([
              {"data":"{\"purchase_date\":\"2015-04-01\",\"purchase_price\":\"5000000\",\"current_value\":9000000,\"ledger\":1}","id":1},
              {"data":"{\"purchase_price\":0,\"current_value\":0,\"ledger\":1}","id":2},
              {"data":"{\"purchase_date\":\"2019-01-01\",\"purchase_price\":0,\"current_value\":\"250\",\"valued_on\":\"2020-03-31\",\"ledger\":1}","id":3},
              {"data":"not json {","id":4},
              {"data":"{\"purchase_date\":\"2015-04-01\",\"purchase_price\":100,\"current_value\":100}","id":5}
            ])j"));
}

}  // namespace
}  // namespace brisvale
