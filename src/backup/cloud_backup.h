#pragma once

#include <filesystem>
#include <string>

#include "state/context.h"
#include "core/json.h"

namespace brisvale::backup {

// Worth a last cloud backup before the ledger closes: changes pending since the last cloud
// backup, automatic backup on, and a refresh token known.
bool backup_due_on_lock(Context& ctx);

// One cloud backup run. Returns its success text; throws CommandError with the failure
// text ("A backup is already running" at once when one is in progress). A cancelled run
// still clears `busy` and removes its staging archive.
std::string run_drive_backup(Context& ctx, const CancelToken& cancel);

// Writes a complete backup archive to `dest` (through "<dest>.part") under the `db` lock.
// Returns the written manifest with the archive's size and the change counter.
Json write_backup_archive(Context& ctx, const std::filesystem::path& dest, bool record_time);

}  // namespace brisvale::backup
