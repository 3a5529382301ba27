#include "ledger/open_ledger_db.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "ledger/codec/cipher_vfs.h"
#include "ledger/migrations.h"
#include "ledger/settings.h"
#include "core/statement.h"

namespace brisvale::ledger {
namespace {

constexpr const char* kWrongKey = "Could not open the database with this key";

// The page's SQL runs on this connection: it may read and change the ledger but never
// reach another file, so attaching (and VACUUM INTO, which attaches its target) is denied.
int deny_other_files(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

Connection open_file(const std::filesystem::path& path, Create create) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                    (create == Create::kYes ? SQLITE_OPEN_CREATE : 0);
  codec::register_cipher_vfs();
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, codec::kCipherVfsName);
  Connection conn(raw);  // closes the handle SQLite allocates even when opening fails
  if (rc != SQLITE_OK) {
    std::error_code ec;
    if (create == Create::kNo && !std::filesystem::exists(path, ec)) {
      throw CommandError(kMissingDatabase);
    }
    throw CommandError(error_text(raw, rc));
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, 5000);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_set_authorizer(raw, deny_other_files, nullptr);
  return conn;
}

// PRAGMA key = "x'<64 hex>'"; — the text lives only for this call and is wiped after it.
void apply_key(sqlite3* db, const SecretKey& key) {
  constexpr std::string_view kHead = "PRAGMA key = \"x'", kTail = "'\";";
  std::array<char, kHead.size() + 2 * SecretKey::kSize + kTail.size() + 1> text{};
  std::memcpy(text.data(), kHead.data(), kHead.size());
  sodium_bin2hex(text.data() + kHead.size(), 2 * SecretKey::kSize + 1, key.data(),
                 SecretKey::kSize);
  std::memcpy(text.data() + kHead.size() + 2 * SecretKey::kSize, kTail.data(), kTail.size());
  char* message = nullptr;
  const int rc = sqlite3_exec(db, text.data(), nullptr, nullptr, &message);
  sodium_memzero(text.data(), text.size());
  if (rc != SQLITE_OK) {
    std::string error = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw CommandError(error);
  }
}

void verify_key(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(raw);
    throw CommandError(kWrongKey);
  }
  Statement stmt(raw);
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) throw CommandError(kWrongKey);
}

// 128 random bits as hex: never repeated, so no earlier opening's work can pass for this one's.
std::string fresh_identity() {
  std::array<unsigned char, 16> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  std::array<char, 2 * bytes.size() + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return std::string(hex.data(), 2 * bytes.size());
}

}  // namespace

Connection open_ledger_file(const std::filesystem::path& path, const SecretKey& key,
                            Create create) {
  Connection conn = open_file(path, create);
  apply_key(conn.get(), key);
  verify_key(conn.get());
  exec(conn.get(), "PRAGMA foreign_keys = ON; PRAGMA journal_mode = DELETE;");
  return conn;
}

void open_ledger_db(AppState& state, SecretKey key, Create create) {
  Connection conn = open_ledger_file(state.data_dir / kLedgerFileName, key, create);
  migrate(conn.get(), schema_version(conn.get()));
  conn.set_identity(fresh_identity());

  // A refresh token obtained while no ledger was open belongs in this one's settings.
  auto pending = state.pending_refresh_token.try_with(
      [](std::optional<std::string>& slot) { return std::exchange(slot, std::nullopt); });
  if (pending && *pending) {
    try {
      set_setting(conn, "gdrive_refresh_token", **pending);
    } catch (const CommandError&) {
      // Kept for the next open rather than lost: the family stays signed in to the drive.
      state.pending_refresh_token.try_with([&](std::optional<std::string>& slot) {
        if (!slot) slot = std::move(*pending);
        return true;
      });
    }
  }

  state.db.with([&](std::optional<Connection>& slot) {
    slot.reset();
    slot.emplace(std::move(conn));
  });
  try {
    state.db_key.with([&](std::optional<SecretKey>& slot) {
      slot.reset();
      slot.emplace(std::move(key));
    });
  } catch (const CommandError&) {
    // A connection without its key would be half open: the vault stays locked instead.
    state.db.try_with([](std::optional<Connection>& slot) {
      slot.reset();
      return true;
    });
    throw;
  }
}

}  // namespace brisvale::ledger
