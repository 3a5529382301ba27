#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/embedded_file.h"
#include "ledger/open_ledger_db.h"
#include "core/statement.h"
#include "support/test_context.h"

namespace brisvale::testing {

inline SecretKey random_key() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  std::array<std::uint8_t, SecretKey::kSize> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return SecretKey(std::span<const std::uint8_t, SecretKey::kSize>(bytes));
}

// A value as the page has it once the reply is parsed.
inline std::string text_of(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A program with its ledger open, talking to it through the real dispatcher.
class LedgerApp : public TestApp {
 public:
  LedgerApp() : key(random_key()) { ledger::open_ledger_db(*state, key.clone()); }

  std::filesystem::path file() const { return data_dir / ledger::kLedgerFileName; }

  Json query(const std::string& sql, Json params = Json::array()) {
    return ok("db_query", {{"sql", sql}, {"params", std::move(params)}});
  }
  Json execute(const std::string& sql, Json params = Json::array()) {
    return ok("db_execute", {{"sql", sql}, {"params", std::move(params)}});
  }
  std::string execute_error(const std::string& sql, Json params = Json::array()) {
    return error("db_execute", {{"sql", sql}, {"params", std::move(params)}});
  }
  // The one value of a one-row, one-column query.
  Json scalar(const std::string& sql, Json params = Json::array()) {
    Json rows = query(sql, std::move(params));
    if (rows.size() != 1 || rows[0].size() != 1) {
      throw std::runtime_error("not one value: " + rows.dump());
    }
    return rows[0].begin().value();
  }

  SecretKey key;
};

// Writes a ledger file at schema version `version` by running the first scripts directly.
inline void write_ledger_at(const std::filesystem::path& file, const SecretKey& key,
                            int version) {
  ledger::Connection conn = ledger::open_ledger_file(file, key);
  const auto scripts = embedded_migrations();
  for (int i = 0; i < version; ++i) {
    ledger::exec(conn.get(), std::string(scripts[static_cast<std::size_t>(i)].data).c_str());
  }
  ledger::exec(conn.get(), ("PRAGMA user_version = " + std::to_string(version)).c_str());
}

// Runs one statement on a file outside the program (fixtures and inspection).
inline void exec_on(const std::filesystem::path& file, const SecretKey& key,
                    const std::string& sql) {
  ledger::Connection conn = ledger::open_ledger_file(file, key);
  ledger::exec(conn.get(), sql.c_str());
}

inline std::int64_t int_on(const std::filesystem::path& file, const SecretKey& key,
                           const std::string& sql) {
  ledger::Connection conn = ledger::open_ledger_file(file, key);
  ledger::Statement stmt = ledger::prepare(conn.get(), sql);
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) throw std::runtime_error("no row: " + sql);
  return sqlite3_column_int64(stmt.get(), 0);
}

inline bool is_locked(AppState& state) {
  return state.db.try_with([](auto& db) { return !db.has_value(); }).value_or(true) &&
         state.db_key.try_with([](auto& key) { return !key.has_value(); }).value_or(true);
}

}  // namespace brisvale::testing
