#include "ledger/settings.h"

#include <memory>

#include "app/command_error.h"

namespace brisvale::ledger {
namespace {

struct Finalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return Statement(stmt);
}

}  // namespace

std::optional<std::string> get_setting(const Connection& db, const std::string& key) {
  Statement stmt = prepare(db.get(), "SELECT value FROM settings WHERE key = ?1");
  if (!stmt) return std::nullopt;
  sqlite3_bind_text(stmt.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  if (sqlite3_column_type(stmt.get(), 0) != SQLITE_TEXT) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
}

void set_setting(const Connection& db, const std::string& key, const std::string& value) {
  Statement stmt = prepare(db.get(),
                           "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!stmt) throw CommandError(sqlite3_errmsg(db.get()));
  sqlite3_bind_text(stmt.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt.get(), 2, value.data(), static_cast<int>(value.size()),
                    SQLITE_TRANSIENT);
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) throw CommandError(sqlite3_errmsg(db.get()));
}

}  // namespace brisvale::ledger
