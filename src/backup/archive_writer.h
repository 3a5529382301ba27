#pragma once

#include <cstdint>
#include <filesystem>

#include "backup/records.h"
#include "state/app_state.h"

namespace brisvale::backup {

struct WrittenArchive {
  Manifest manifest;
  std::uint64_t size = 0;  // of the finished archive; 0 when it cannot be read
  std::int64_t seq = 0;    // the change count up to which the archive holds the ledger
};

// Writes the open ledger (manifest, key file, database, documents) as one zip archive to
// `dest`, through "<dest>.part" and one rename, holding the `db` lock while anything of the
// ledger is read. Throws CommandError with the failure text.
WrittenArchive write_archive(AppState& state, const std::filesystem::path& dest,
                             bool record_time);

// The computer's name for the manifest.
std::string manifest_computer_name();

}  // namespace brisvale::backup
