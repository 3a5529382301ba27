#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace brisvale::ledger {

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
// One prepared statement, finalized when its owner ends.
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The message SQLite reports for the call that just failed with `rc`, or a fixed
// description of `rc` when the connection holds none.
std::string error_text(sqlite3* db, int rc);

// Prepares the first statement of `sql`; throws CommandError with SQLite's message. The
// result is empty when the text holds no statement (only white space or comments). `tail`,
// when given, receives where the unread rest of the text begins.
Statement prepare(sqlite3* db, std::string_view sql, const char** tail = nullptr);

// Runs every statement of `sql` (no parameters, no rows wanted); throws CommandError with
// SQLite's message.
void exec(sqlite3* db, const char* sql);

}  // namespace brisvale::ledger
