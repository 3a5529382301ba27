#include "ledger/settings.h"

#include "core/command_error.h"
#include "core/statement.h"
#include "core/utf8.h"

namespace brisvale::ledger {
namespace {

void bind_text(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

std::optional<std::string> get_setting(const Connection& db, const std::string& key) {
  try {
    Statement stmt = prepare(db.get(), "SELECT value FROM settings WHERE key = ?1");
    bind_text(stmt.get(), 1, key);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    if (sqlite3_column_type(stmt.get(), 0) != SQLITE_TEXT) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    std::string value(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
    if (!is_valid_utf8(value)) return std::nullopt;
    return value;
  } catch (const CommandError&) {
    return std::nullopt;
  }
}

void set_setting(const Connection& db, const std::string& key, const std::string& value) {
  Statement stmt = prepare(db.get(),
                           "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  bind_text(stmt.get(), 1, key);
  bind_text(stmt.get(), 2, value);
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_DONE) throw CommandError(error_text(db.get(), rc));
}

}  // namespace brisvale::ledger
