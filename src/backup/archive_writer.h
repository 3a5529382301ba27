#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "backup/records.h"
#include "state/app_state.h"

namespace brisvale::backup {

// Which ledger file is open: a restore, a reset or a new ledger puts another file in place,
// so bookkeeping that arrives late can tell it would land in the wrong ledger.
struct LedgerIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const LedgerIdentity&) const = default;
};
std::optional<LedgerIdentity> ledger_identity(const std::filesystem::path& data_dir);

struct WrittenArchive {
  Manifest manifest;
  std::uint64_t size = 0;  // of the finished archive; 0 when it cannot be read
  std::int64_t seq = 0;    // the change count up to which the archive holds the ledger
  std::optional<LedgerIdentity> ledger;  // the database file the archive was taken from
};

// Writes the open ledger (manifest, key file, database, documents) as one zip archive to
// `dest`, through "<dest>.part" and one rename, holding the `db` lock while anything of the
// ledger is read. Throws CommandError with the failure text.
WrittenArchive write_archive(AppState& state, const std::filesystem::path& dest, bool record_time);

// The computer's name for the manifest.
std::string manifest_computer_name();

}  // namespace brisvale::backup
