#include <string>
#include <unordered_map>
#include <vector>

#include "ledger/bridge.h"
#include "ledger/commands.h"
#include "ledger/sql_values.h"
#include "core/statement.h"

// db_execute and db_batch: the page's writes. Either may name the opening of the ledger it is
// meant for (`ledger`, as vault_status reports it); it is then refused on any other.
namespace brisvale::ledger {
namespace {

constexpr const char* kRestoring = "A backup is being restored. Try again in a moment.";
constexpr const char* kReturnedRows = "Execute returned results - did you mean to call query?";
constexpr const char* kMoreThanOne =
    "Only one SQL statement can run per call; the text holds more than one.";

// True when `rest` holds anything but white space, comments and empty statements.
bool holds_another_statement(sqlite3* db, const char* rest, const char* end) {
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* next = nullptr;
    const int rc =
        sqlite3_prepare_v2(db, rest, static_cast<int>(end - rest), &raw, &next);
    Statement stmt(raw);
    if (rc != SQLITE_OK || stmt) return true;
    if (next == nullptr || next <= rest) return false;
    rest = next;
  }
  return false;
}

void refuse_while_restoring(Context& ctx) {
  if (ctx.state.restoring.load()) throw CommandError(kRestoring);
}

struct Stmt {
  std::string sql;
  Json params;
};

std::vector<Stmt> read_statements(const Args& args) {
  const Json& list = array_arg(args, "statements");
  const auto invalid = [&](const std::string& why) {
    return CommandError("invalid args `statements` for command `" +
                        std::string(args.command()) + "`: " + why);
  };
  std::vector<Stmt> out;
  out.reserve(list.size());
  for (const Json& item : list) {
    if (!item.is_object()) throw invalid("a statement must be an object");
    auto sql = item.find("sql");
    if (sql == item.end()) throw invalid("missing field `sql`");
    if (!sql->is_string()) throw invalid("`sql` must be a string");
    auto params = item.find("params");
    if (params != item.end() && !params->is_array()) throw invalid("`params` must be an array");
    out.push_back({sql->get<std::string>(), params != item.end() ? *params : Json::array()});
  }
  return out;
}

// Prepares exactly one statement: a text holding a second one is refused before anything
// runs, since dropping it silently would lose a write.
Statement prepare_one(sqlite3* db, const std::string& sql) {
  const char* rest = nullptr;
  Statement stmt = prepare(db, sql, &rest);
  if (rest != nullptr && holds_another_statement(db, rest, sql.data() + sql.size())) {
    throw CommandError(kMoreThanOne);
  }
  return stmt;
}

// Binds and steps a prepared statement once; it is reset before this returns.
ExecResult run_prepared(sqlite3* db, sqlite3_stmt* stmt, const Json& params) {
  bind_json_params(stmt, params);
  if (stmt != nullptr) {
    const int rc = sqlite3_step(stmt);
    const std::string failure =
        rc == SQLITE_ROW ? kReturnedRows : rc == SQLITE_DONE ? "" : error_text(db, rc);
    sqlite3_reset(stmt);
    if (!failure.empty()) throw CommandError(failure);
  }
  return {static_cast<std::uint64_t>(sqlite3_changes64(db)), sqlite3_last_insert_rowid(db)};
}

// The statements of one batch by text: a batch usually repeats one INSERT many times, and
// preparing it once spares most of the batch's cost.
class BatchStatements {
 public:
  explicit BatchStatements(sqlite3* db) : db_(db) {}
  ExecResult execute(const std::string& sql, const Json& params) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) it = prepared_.emplace(sql, prepare_one(db_, sql)).first;
    if (it->second) sqlite3_clear_bindings(it->second.get());
    return run_prepared(db_, it->second.get(), params);
  }

 private:
  sqlite3* db_;
  std::unordered_map<std::string, Statement> prepared_;
};

}  // namespace

Json ExecResult::to_json() const {
  Json out = Json::object();
  out["changes"] = changes;
  out["last_insert_id"] = last_insert_id;
  return out;
}

const Json& array_arg(const Args& args, const std::string& key) {
  const Json& value = args.json(key);
  if (!value.is_array()) (void)args.get<Json::array_t>(key);  // fails with the wrong-type text
  return value;
}

ExecResult execute_statement(const Connection& conn, const std::string& sql,
                             const Json& params) {
  Statement stmt = prepare_one(conn.get(), sql);
  return run_prepared(conn.get(), stmt.get(), params);
}

Json db_execute(Context& ctx, const Args& args) {
  const auto sql = args.get<std::string>("sql");
  const Json& params = array_arg(args, "params");
  const auto opening = args.optional<std::string>("ledger");
  refuse_while_restoring(ctx);
  return ctx.state.with_db(
      opening, [&](Connection& conn) { return execute_statement(conn, sql, params).to_json(); });
}

Json db_batch(Context& ctx, const Args& args) {
  const std::vector<Stmt> statements = read_statements(args);
  const auto opening = args.optional<std::string>("ledger");
  refuse_while_restoring(ctx);
  return ctx.state.with_db(opening, [&](Connection& conn) {
    sqlite3* db = conn.get();
    exec(db, "BEGIN DEFERRED");
    Json results = Json::array();
    try {
      BatchStatements prepared(db);
      for (const Stmt& s : statements) {
        results.push_back(prepared.execute(s.sql, s.params).to_json());
      }
      exec(db, "COMMIT");
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return results;
  });
}

}  // namespace brisvale::ledger
