#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/command_error.h"
#include "core/connection.h"
#include "state/guarded.h"
#include "state/secret_key.h"

namespace brisvale {

inline constexpr const char* kLocked = "locked";
// A write sent on behalf of work that began while another ledger was open.
inline constexpr const char* kOtherLedger =
    "Not saved: this was started while a different ledger was open.";

struct CachedToken {
  std::string access_token;
  std::int64_t expires_at = 0;  // Unix seconds after which the token is not used
};

struct DriveRunState {
  std::optional<std::int64_t> last_ok;
  std::optional<std::string> last_error;
  std::optional<std::string> account;
  std::int64_t next_attempt_at = 0;
  std::uint32_t failures = 0;
  bool busy = false;
};

// The one record of mutable process state. Every field has its own lock and no operation
// holds two of them at once; `db` is the long-held one.
class AppState {
 public:
  explicit AppState(std::filesystem::path dir) : data_dir(std::move(dir)) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const std::filesystem::path data_dir;
  Guarded<std::optional<ledger::Connection>> db;
  Guarded<std::optional<SecretKey>> db_key;
  Guarded<std::optional<CachedToken>> token_cache;
  Guarded<std::optional<std::string>> pending_refresh_token;
  Guarded<DriveRunState> drive;
  std::atomic<bool> restoring{false};

  // Runs f with the open connection under the `db` lock: "state poisoned" or "locked" when
  // there is none to use.
  template <class F>
  decltype(auto) with_db(F&& f) {
    return db.with([&](std::optional<ledger::Connection>& conn) -> decltype(auto) {
      if (!conn) throw CommandError(kLocked);
      return std::forward<F>(f)(*conn);
    });
  }

  // As with_db, but only for the opening of the ledger named `opening` (Connection::identity)
  // when one is named: work that began before a lock, restore, reset or start-over never
  // writes into whatever ledger is open since. The test runs under the same lock as `f`.
  template <class F>
  decltype(auto) with_db(const std::optional<std::string>& opening, F&& f) {
    return with_db([&](ledger::Connection& conn) -> decltype(auto) {
      if (opening && *opening != conn.identity()) throw CommandError(kOtherLedger);
      return std::forward<F>(f)(conn);
    });
  }

  // The identity of the open ledger, or nothing while none is open (or the slot is poisoned).
  std::optional<std::string> open_identity() {
    return db
        .try_with([](const std::optional<ledger::Connection>& conn) -> std::optional<std::string> {
          if (!conn) return std::nullopt;
          return conn->identity();
        })
        .value_or(std::nullopt);
  }

  // A copy of the database key: "state poisoned" or "locked" when there is none.
  SecretKey key_copy() {
    return db_key.with([](std::optional<SecretKey>& key) {
      if (!key) throw CommandError(kLocked);
      return key->clone();
    });
  }
};

}  // namespace brisvale
