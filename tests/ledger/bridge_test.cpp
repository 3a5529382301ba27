#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ledger/commands.h"
#include "vault/ledger_files.h"
#include "ledger/sql_values.h"
#include "core/statement.h"
#include "ledger_support.h"

namespace brisvale {
namespace {

using testing::LedgerApp;
using testing::TestApp;
using testing::text_of;

struct BindCase {
  const char* param;  // the parameter as the page's JSON text
  const char* type;   // SQLite's typeof() of the bound value
  const char* value;  // the value read back, as the page receives it
};

// Each JSON value is bound as its SQLite counterpart and read back through the bridge.
TEST(Bridge, JsonParametersBecomeSqliteValuesAndBack) {
  const BindCase cases[] = {
      {"null", "null", "null"},
      {"true", "integer", "1"},
      {"false", "integer", "0"},
      {"42", "integer", "42"},
      {"-9223372036854775808", "integer", "-9223372036854775808"},
      {"9223372036854775807", "integer", "9223372036854775807"},
      {"9007199254740993", "integer", "9007199254740993"},
      {"9223372036854775808", "real", "9.223372036854776e+18"},
      {"18446744073709551615", "real", "1.8446744073709552e+19"},
      {"-9223372036854775809", "real", "-9.223372036854776e+18"},
      {"1.5", "real", "1.5"},
      {"0.1", "real", "0.1"},
      {"1e3", "real", "1000.0"},
      {R"("text")", "text", R"("text")"},
      {R"("")", "text", R"("")"},
      {R"("₹ नमस्ते")", "text", R"("₹ नमस्ते")"},
      {R"([1,"a"])", "text", R"("[1,\"a\"]")"},
      {R"({"b":1,"a":[true,null]})", "text", R"("{\"a\":[true,null],\"b\":1}")"},
      {R"({"z":{"d":1.5,"c":{}}})", "text", R"("{\"z\":{\"c\":{},\"d\":1.5}}")"},
  };
  LedgerApp app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    const Json params = Json::parse(std::string("[") + c.param + "]");
    const Json rows = app.query("SELECT typeof(?1) AS t, ?1 AS v", params);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["t"], c.type);
    EXPECT_EQ(text_of(rows[0]["v"]), c.value);
  }
}

struct ColumnCase {
  const char* expression;
  const char* wire;  // the reply's value as the page receives it
};

TEST(Bridge, SqliteValuesReachThePageAsJson) {
  const ColumnCase cases[] = {
      {"NULL", "null"},
      {"9007199254740993", "9007199254740993"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"1e999", "null"},
      {"-1e999", "null"},
      {"x'616263'", R"("YWJj")"},
      {"x''", R"("")"},
      {"x'00ff10'", R"("AP8Q")"},
      {"'plain'", R"("plain")"},
      {"CAST(x'61ff62' AS TEXT)", R"("a�b")"},
      {"CAST(x'e282' AS TEXT)", R"("�")"},     // a cut-off sequence is one replacement
      {"CAST(x'c0af41' AS TEXT)", R"("��A")"},  // bytes that never start a sequence: one each
      {"CAST(x'eda080' AS TEXT)", R"("���")"},  // a surrogate is not UTF-8
      {"CAST(x'f09f9982' AS TEXT)", R"("🙂")"},
  };
  LedgerApp app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const Json rows = app.query(std::string("SELECT ") + c.expression + " AS v");
    EXPECT_EQ(text_of(rows[0]["v"]), c.wire);
  }
}

TEST(Bridge, RowsAreObjectsKeyedByColumnName) {
  LedgerApp app;
  EXPECT_EQ(text_of(app.query("SELECT 1 AS a, 2 AS a")), R"([{"a":2}])");
  EXPECT_EQ(text_of(app.query("SELECT 1 AS b, 2 AS a, 3 AS c, 4 AS b")),
            R"([{"a":2,"b":4,"c":3}])");
  EXPECT_EQ(text_of(app.query("SELECT 1 + 1, 'x' AS \"odd name\"")),
            R"([{"1 + 1":2,"odd name":"x"}])");
  app.execute("INSERT INTO members (name) VALUES ('Asha'), ('Ravi')");
  EXPECT_EQ(text_of(app.query("SELECT id, name FROM members WHERE name > ?1 ORDER BY id",
                              Json::array({"B"}))),
            R"([{"id":2,"name":"Ravi"}])");
  EXPECT_EQ(app.query("SELECT * FROM members WHERE id = ?1", Json::array({99})),
            Json::array());
}

// The reply text is written straight from the statement; it must be byte for byte what
// serialising the row objects built from the same columns gives.
TEST(Bridge, ReplyTextIsTheSerialisedRowsByteForByte) {
  const char* cases[] = {
      "SELECT NULL AS v",
      "SELECT -9223372036854775808 AS v, 9223372036854775807 AS w",
      "SELECT -0.0 AS v, 1e20 AS w, 5e-324 AS x, 1e-7 AS y, 123456789.125 AS z, 2.0 AS n",
      "SELECT 1e999 AS v, -1e999 AS w",
      "SELECT char(1, 2, 8, 9, 10, 12, 13, 31, 127) AS v",
      "SELECT 'q\"uote\\back/slash' AS v",
      "SELECT '₹ नमस्ते 🙂' || char(0x2028, 0xfeff) AS v",
      "SELECT CAST(x'61ff62e282' AS TEXT) AS v",
      "SELECT x'00ff10' AS v, x'' AS w",
      "SELECT 1 AS b, 2 AS a, 3 AS \"c\"\"q\", 4 AS b, 5 AS \"\"",
      "SELECT '₹ नमस्ते 🙂' AS \"₹ बचत\", "
      "char(127, 128, 2047, 2048, 65535, 65536) AS v",
      "SELECT * FROM (VALUES (1, 'a'), (2, NULL), (3, 4.5))",
      "SELECT 1 WHERE 0",
  };
  LedgerApp app;
  for (const char* sql : cases) {
    SCOPED_TRACE(sql);
    const Json args = {{"sql", sql}, {"params", Json::array()}};
    const std::string direct = to_wire(ledger::db_query(app.context, Args(args, "db_query")));
    Json tree = Json::array();
    app.state->with_db([&](ledger::Connection& conn) {
      ledger::Statement stmt = ledger::prepare(conn.get(), sql);
      std::map<std::string, int> last;  // sorted names, the later column winning
      for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
        last[sqlite3_column_name(stmt.get(), i)] = i;
      }
      while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        Json row = Json::object();
        for (const auto& [name, column] : last) {
          row[name] = ledger::column_value_to_json(stmt.get(), column);
        }
        tree.push_back(std::move(row));
      }
    });
    EXPECT_EQ(direct, to_wire(tree));
    // Nothing outside ASCII travels as it is: the page gets a reply it need not convert.
    EXPECT_TRUE(
        std::all_of(direct.begin(), direct.end(), [](char c) { return c > 0 && c < 0x7f; }));
  }
}

// A reply's buffer grows with its own statement's rows: a small query right after a large one
// must not be handed (and pay for) a buffer of the large one's size.
TEST(Bridge, EachReplyIsSizedByItsOwnRows) {
  const std::string many =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
      "SELECT i AS id, 'scheme ' || i AS name, i * 1.25 AS nav FROM n";
  const std::string one = "SELECT 1 AS id, 'scheme 1' AS name, 1.25 AS nav";
  LedgerApp app;
  for (const std::string& sql : {many, one, many, one}) {
    SCOPED_TRACE(sql.size());
    const Json args = {{"sql", sql}, {"params", Json::array()}};
    const Json reply = ledger::db_query(app.context, Args(args, "db_query"));
    ASSERT_TRUE(is_wire_text(reply));
    const auto& text = reply.get_binary();
    EXPECT_LE(text.capacity(), std::max<std::size_t>(4096, 2 * text.size()));
    const Json rows = Json::parse(text.begin(), text.end());
    ASSERT_EQ(rows.size(), sql == many ? 30000u : 1u);
    EXPECT_EQ(rows.back()["name"], "scheme " + std::to_string(rows.size()));
  }
}

struct CountCase {
  const char* sql;
  Json params;
  const char* error;  // empty: the call succeeds
};

TEST(Bridge, ParameterCountsMustMatch) {
  const CountCase cases[] = {
      {"SELECT ?1 + ?2", Json::array({1, 2, 3}),
       "Wrong number of parameters passed to query. Got 3, needed 2"},
      {"SELECT ?1 + ?2", Json::array({1}),
       "Wrong number of parameters passed to query. Got 1, needed 2"},
      {"SELECT 1", Json::array({1}), "Wrong number of parameters passed to query. Got 1, needed 0"},
      {"SELECT ?3", Json::array({1}), "Wrong number of parameters passed to query. Got 1, needed 3"},
      {"SELECT :a, :b, :a", Json::array({1, 2}), ""},
      {"SELECT 1", Json::array(), ""},
  };
  LedgerApp app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    for (const char* command : {"db_query", "db_execute"}) {
      const bool is_query = std::string(command) == "db_query";
      Reply r = app.call(command, {{"sql", c.sql}, {"params", c.params}});
      if (*c.error != '\0') {
        EXPECT_FALSE(r.ok) << command;
        EXPECT_EQ(r.value, c.error) << command;
      } else if (is_query) {
        EXPECT_TRUE(r.ok) << r.value.dump();
      }
    }
  }
}

TEST(Bridge, ErrorsAreSqlitesOwnText) {
  LedgerApp app;
  EXPECT_EQ(app.error("db_query", {{"sql", "SELEC 1"}, {"params", Json::array()}}),
            "near \"SELEC\": syntax error");
  EXPECT_EQ(app.error("db_query", {{"sql", "SELECT * FROM nowhere"}, {"params", Json::array()}}),
            "no such table: nowhere");
  // A failure while stepping discards the rows read so far.
  EXPECT_EQ(app.error("db_query", {{"sql", "SELECT json_extract(v, '$') FROM "
                                           "(SELECT '{}' AS v UNION ALL SELECT 'bad')"},
                                   {"params", Json::array()}}),
            "malformed JSON");
  app.execute("INSERT INTO instruments (kind, name, symbol) VALUES ('stock', 'A', 'AAA')");
  EXPECT_EQ(app.execute_error("INSERT INTO instruments (kind, name, symbol) VALUES "
                              "('stock', 'B', 'AAA')"),
            "UNIQUE constraint failed: instruments.symbol");
  EXPECT_EQ(app.execute_error("INSERT INTO instruments (kind, name) VALUES ('bond', 'B')"),
            "CHECK constraint failed: kind IN ('mf','stock','etf','crypto')");
  EXPECT_EQ(app.execute_error("INSERT INTO transactions (instrument_id, member_id, date, type) "
                              "VALUES (1, 42, '2024-01-01', 'buy')"),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(app.error("db_query", {{"sql", "SELECT 1"}, {"params", "none"}}).rfind(
                "invalid args `params` for command `db_query`: ", 0),
            0u);
}

TEST(Bridge, ExecuteRepliesChangesAndTheLastRowId) {
  LedgerApp app;
  EXPECT_EQ(text_of(app.execute("INSERT INTO members (name) VALUES (?1)", Json::array({"A"}))),
            R"({"changes":1,"last_insert_id":1})");
  EXPECT_EQ(text_of(app.execute("INSERT INTO members (name) VALUES ('B'), ('C')")),
            R"({"changes":2,"last_insert_id":3})");
  // An update that matches nothing keeps the id of the last insert, even from before.
  EXPECT_EQ(text_of(app.execute("UPDATE members SET name = 'Z' WHERE id = 99")),
            R"({"changes":0,"last_insert_id":3})");
  // Rows written by triggers do not count as the statement's changes.
  EXPECT_EQ(text_of(app.execute("DELETE FROM members WHERE id = 1")),
            R"({"changes":1,"last_insert_id":3})");
  // A statement that is no write repeats the count of the last write.
  EXPECT_EQ(text_of(app.execute("CREATE TABLE scratch (x)")),
            R"({"changes":1,"last_insert_id":3})");
  // Trailing semicolons, white space and comments are no second statement.
  EXPECT_EQ(app.execute("INSERT INTO members (name) VALUES ('D'); -- the fourth\n ;  ")
                ["changes"],
            1);
}

TEST(Bridge, ExecuteRefusesASecondStatementAndRows) {
  LedgerApp app;
  // Nothing of a two-statement text runs: dropping the second silently would lose a write.
  EXPECT_EQ(app.execute_error(
                "INSERT INTO members (name) VALUES ('A'); DELETE FROM members"),
            "Only one SQL statement can run per call; the text holds more than one.");
  EXPECT_EQ(app.execute_error("INSERT INTO members (name) VALUES ('A'); garbage"),
            "Only one SQL statement can run per call; the text holds more than one.");
  EXPECT_EQ(app.scalar("SELECT count(*) FROM members"), 0);
  EXPECT_EQ(app.execute_error("SELECT 1"),
            "Execute returned results - did you mean to call query?");
  EXPECT_EQ(app.execute_error("INSERT INTO members (name) VALUES ('A') RETURNING id"),
            "Execute returned results - did you mean to call query?");
}

TEST(Bridge, ABatchIsOneTransaction) {
  LedgerApp app;
  EXPECT_EQ(app.ok("db_batch", {{"statements", Json::array()}}), Json::array());
  // One text repeated with its own values each time.
  const Json repeated = Json::parse(R"j([
    {"sql": "INSERT INTO notes (kind, title) VALUES ('k', ?1)", "params": ["one"]},
    {"sql": "INSERT INTO notes (kind, title) VALUES ('k', ?1)", "params": ["two"]},
    {"sql": "INSERT INTO notes (kind, title) VALUES ('k', ?1)", "params": [null]}
  ])j");
  EXPECT_EQ(app.error("db_batch", {{"statements", repeated}}),
            "NOT NULL constraint failed: notes.title");
  EXPECT_EQ(app.scalar("SELECT count(*) FROM notes"), 0);
  Json two = repeated;
  two.erase(2);
  EXPECT_EQ(text_of(app.ok("db_batch", {{"statements", two}})),
            R"([{"changes":1,"last_insert_id":1},{"changes":1,"last_insert_id":2}])");
  EXPECT_EQ(text_of(app.query("SELECT title FROM notes ORDER BY id")),
            R"([{"title":"one"},{"title":"two"}])");
  const Json ok_batch = Json::parse(R"j([
    {"sql": "INSERT INTO members (name) VALUES (?1)", "params": ["A"]},
    {"sql": "INSERT OR IGNORE INTO members (id, name) VALUES (1, 'again')"},
    {"sql": "UPDATE members SET sort = ?1", "params": [5], "note": "ignored"}
  ])j");
  EXPECT_EQ(text_of(app.ok("db_batch", {{"statements", ok_batch}})),
            R"([{"changes":1,"last_insert_id":1},{"changes":0,"last_insert_id":1},)"
            R"({"changes":1,"last_insert_id":1}])");

  const Json failing = Json::parse(R"j([
    {"sql": "INSERT INTO members (name) VALUES ('B')", "params": []},
    {"sql": "INSERT INTO members (id, name) VALUES (1, 'dup')", "params": []},
    {"sql": "INSERT INTO members (name) VALUES ('C')", "params": []}
  ])j");
  EXPECT_EQ(app.error("db_batch", {{"statements", failing}}),
            "UNIQUE constraint failed: members.id");
  EXPECT_EQ(text_of(app.query("SELECT name FROM members")), R"([{"name":"A"}])");

  const Json returning_rows = Json::parse(R"j([
    {"sql": "DELETE FROM members", "params": []},
    {"sql": "SELECT 1", "params": []}
  ])j");
  EXPECT_EQ(app.error("db_batch", {{"statements", returning_rows}}),
            "Execute returned results - did you mean to call query?");
  EXPECT_EQ(app.scalar("SELECT count(*) FROM members"), 1);
  // The connection is usable for the next batch: nothing was left open.
  EXPECT_EQ(app.ok("db_batch", {{"statements", Json::array()}}), Json::array());

  EXPECT_EQ(app.error("db_batch", {{"statements", Json::parse(R"([{"params": []}])")}}),
            "invalid args `statements` for command `db_batch`: missing field `sql`");
}

TEST(Bridge, AClosedVaultAnswersLocked) {
  TestApp app;
  EXPECT_EQ(app.error("db_query", {{"sql", "SELECT 1"}, {"params", Json::array()}}), "locked");
  EXPECT_EQ(app.error("db_execute", {{"sql", "SELECT 1"}, {"params", Json::array()}}),
            "locked");
  EXPECT_EQ(app.error("db_batch", {{"statements", Json::array()}}), "locked");
}

TEST(Bridge, WritesWaitForARestoreButReadsGoOn) {
  LedgerApp app;
  app.state->restoring = true;
  const std::string text = "A backup is being restored. Try again in a moment.";
  EXPECT_EQ(app.execute_error("INSERT INTO members (name) VALUES ('A')"), text);
  EXPECT_EQ(app.error("db_batch", {{"statements", Json::array()}}), text);
  EXPECT_EQ(app.scalar("SELECT count(*) FROM members"), 0);
  app.state->restoring = false;
  EXPECT_EQ(app.execute("INSERT INTO members (name) VALUES ('A')")["changes"], 1);
}

// Work names the opening of the ledger it began on; once that ledger is closed and another
// (or the same file again) is opened, its writes are refused and change nothing.
TEST(Bridge, WritesNamingAnotherOpeningOfTheLedgerAreRefused) {
  LedgerApp app;
  const Json first = app.ok("vault_status")["ledger"];
  ASSERT_TRUE(first.is_string());
  EXPECT_EQ(first.get<std::string>().size(), 32u);
  const Json insert = {{"sql", "INSERT INTO members (name) VALUES ('A')"},
                       {"params", Json::array()},
                       {"ledger", first}};
  const Json batch = {
      {"statements", Json::array({{{"sql", "INSERT INTO members (name) VALUES ('B')"}}})},
      {"ledger", first}};
  EXPECT_EQ(app.ok("db_execute", insert)["changes"], 1);
  EXPECT_EQ(app.ok("db_batch", batch).size(), 1u);

  ledger::open_ledger_db(*app.state, app.key.clone());  // the same file, opened afresh
  const Json second = app.ok("vault_status")["ledger"];
  ASSERT_TRUE(second.is_string());
  EXPECT_NE(second, first);
  const std::string refused = "Not saved: this was started while a different ledger was open.";
  EXPECT_EQ(app.error("db_execute", insert), refused);
  EXPECT_EQ(app.error("db_batch", batch), refused);
  EXPECT_EQ(app.scalar("SELECT count(*) FROM members"), 2);

  // Callers that name no ledger, and those naming the open one, write as before.
  EXPECT_EQ(app.execute("INSERT INTO members (name) VALUES ('C')")["changes"], 1);
  Json current = insert;
  current["ledger"] = second;
  EXPECT_EQ(app.ok("db_execute", current)["changes"], 1);
  current["ledger"] = nullptr;
  EXPECT_EQ(app.ok("db_execute", current)["changes"], 1);
  current["ledger"] = 7;
  EXPECT_NE(app.error("db_execute", current).find("invalid args `ledger`"), std::string::npos);

  vault::lock_vault(*app.state);
  EXPECT_TRUE(app.ok("vault_status")["ledger"].is_null());
  EXPECT_EQ(app.error("db_execute", insert), "locked");
}

// The page's SQL reaches the ledger and nothing else on disk.
TEST(Bridge, OtherFilesAreOutOfReach) {
  LedgerApp app;
  const auto outside = app.temp.path() / "copy.db";
  EXPECT_EQ(app.execute_error("ATTACH DATABASE ?1 AS other", Json::array({outside.string()})),
            "not authorized");
  EXPECT_EQ(app.execute_error("VACUUM INTO ?1", Json::array({outside.string()})),
            "authorization denied");
  EXPECT_EQ(app.error("db_query", {{"sql", "SELECT load_extension('/tmp/x.so')"},
                                   {"params", Json::array()}}),
            "not authorized");
  EXPECT_FALSE(std::filesystem::exists(outside));
}

// Cached statements stay right when the schema changes and when more than 16 texts cycle.
TEST(Bridge, CachedQueriesStayCorrect) {
  LedgerApp app;
  app.execute("INSERT INTO notes (kind, title) VALUES ('k', 't')");
  EXPECT_EQ(app.query("SELECT * FROM notes")[0].size(), 5u);
  for (int i = 0; i < 40; ++i) {
    const std::string sql = "SELECT " + std::to_string(i % 20) + " + ?1 AS n";
    EXPECT_EQ(app.scalar(sql, Json::array({i})), i % 20 + i);
  }
  app.execute("ALTER TABLE notes ADD COLUMN extra TEXT DEFAULT 'e'");
  EXPECT_EQ(app.query("  SELECT * FROM notes\n")[0]["extra"], "e");
}

}  // namespace
}  // namespace brisvale
