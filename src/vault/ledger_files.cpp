#include "vault/ledger_files.h"

#include <fcntl.h>
#include <sodium.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <fstream>

#include "app/setup.h"
#include "documents/decrypted_copies.h"
#include "vault/file_io.h"

namespace fs = std::filesystem;

namespace brisvale::vault {
namespace {

// rename(2) that never replaces what is already at `to`.
void rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) throw_os_error(errno);
  // A file system without the flag: the folder is new, so checking first is enough.
  if (path_present(to)) throw_os_error(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) throw_os_error(errno);
}

// The database moves together with its rollback journal, which holds pages it needs after an
// interrupted write; a journal left behind would be replayed onto the next ledger's file.
void move_database(const fs::path& dir, const fs::path& to) {
  const fs::path db = dir / "brisvale.db";
  const fs::path journal = dir / "brisvale.db-journal";
  const bool with_journal = path_present(journal);
  if (with_journal) rename_no_replace(journal, to / "brisvale.db-journal");
  if (!path_present(db)) return;
  try {
    rename_no_replace(db, to / "brisvale.db");
  } catch (...) {
    if (with_journal) ::rename((to / "brisvale.db-journal").c_str(), journal.c_str());
    throw;
  }
}

}  // namespace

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
    if (::mkdir(dir.c_str(), 0755) == 0) return dir;
    if (errno != EEXIST) throw_os_error(errno);
  }
}

void move_ledger_files(AppState& state, const fs::path& to) {
  lock_vault(state);
  const fs::path& dir = state.data_dir;
  move_database(dir, to);
  for (const char* name : {"brisvale.json", "docs"}) {
    if (path_present(dir / name)) rename_no_replace(dir / name, to / name);
  }
  // Tells the start-up step never to bring the former product's data back.
  std::ofstream marker(dir / kFormerDataMarker, std::ios::trunc);
}

}  // namespace brisvale::vault
