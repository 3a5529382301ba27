#include "core/statement.h"

#include <climits>

#include "core/command_error.h"

namespace brisvale::ledger {

std::string error_text(sqlite3* db, int rc) {
  if (db != nullptr && sqlite3_errcode(db) != SQLITE_OK) {
    const char* message = sqlite3_errmsg(db);
    if (message != nullptr && *message != '\0') return message;
  }
  return sqlite3_errstr(rc);
}

Statement prepare(sqlite3* db, std::string_view sql, const char** tail) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) {
    throw CommandError(sqlite3_errstr(SQLITE_TOOBIG));
  }
  sqlite3_stmt* raw = nullptr;
  const int rc =
      sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK) throw CommandError(error_text(db, rc));
  return stmt;
}

void exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return;
  std::string text = message != nullptr ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  throw CommandError(text);
}

}  // namespace brisvale::ledger
