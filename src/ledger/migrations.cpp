#include "ledger/migrations.h"

#include <string>

#include "core/command_error.h"
#include "core/embedded_file.h"
#include "core/statement.h"

namespace brisvale::ledger {

std::int64_t schema_version(sqlite3* db) {
  Statement stmt = prepare(db, "PRAGMA user_version");
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) throw CommandError(error_text(db, rc));
  return sqlite3_column_int64(stmt.get(), 0);
}

void migrate(sqlite3* db, std::int64_t from) {
  if (from > kSchemaVersion) {
    throw CommandError(
        "This ledger was made by a newer version of Brisvale. Update the program to open it.");
  }
  const auto scripts = embedded_migrations();
  static_assert(kSchemaVersion > 0);
  if (scripts.size() != static_cast<std::size_t>(kSchemaVersion)) {
    throw CommandError("The program's schema scripts are incomplete.");
  }
  for (std::int64_t version = from + 1; version <= kSchemaVersion; ++version) {
    const std::string script(scripts[static_cast<std::size_t>(version - 1)].data);
    exec(db, "BEGIN DEFERRED");
    try {
      try {
        exec(db, script.c_str());
      } catch (const CommandError& e) {
        throw CommandError("migration " + std::to_string(version) + ": " + e.what());
      }
      exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str());
      exec(db, "COMMIT");
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

}  // namespace brisvale::ledger
