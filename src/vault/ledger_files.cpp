#include "vault/ledger_files.h"

#include <fcntl.h>
#include <sodium.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <fstream>

#include "documents/decrypted_copies.h"
#include "core/file_io.h"
#include "vault/ledger_swap.h"

namespace fs = std::filesystem;

namespace brisvale::vault {

void lock_vault(AppState& state) {
  // One lock at a time, never two; a poisoned slot is left as it is.
  state.db.try_with([](std::optional<ledger::Connection>& conn) {
    conn.reset();
    return true;
  });
  state.db_key.try_with([](std::optional<SecretKey>& key) {
    key.reset();  // SecretKey zeroes its bytes as it ends
    return true;
  });
  state.token_cache.try_with([](std::optional<CachedToken>& token) {
    if (token) sodium_memzero(token->access_token.data(), token->access_token.size());
    token.reset();
    return true;
  });
  documents::remove_decrypted_copies(state.data_dir);
}

fs::path set_aside_dir(const fs::path& data_dir, std::string_view prefix) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);

  const fs::path backups = data_dir / "backups";
  std::error_code ec;
  fs::create_directories(backups, ec);
  if (ec) throw CommandError(ec.message());
  // Made exclusively: two set-asides in one second get separate folders.
  const std::string base = std::string(prefix) + "-" + stamp;
  for (int n = 1;; ++n) {
    const fs::path dir = backups / (n == 1 ? base : base + "-" + std::to_string(n));
    if (::mkdir(dir.c_str(), 0755) == 0) {
      // The ledger is about to be moved into it: its name must outlast a power cut first.
      flush_path(backups);
      flush_path(data_dir);
      return dir;
    }
    if (errno != EEXIST) throw_os_error(errno);
  }
}

void move_ledger_files(AppState& state, const fs::path& to) {
  swap_ledger(state, to, std::nullopt);
}

}  // namespace brisvale::vault
