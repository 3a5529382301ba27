#pragma once

#include <filesystem>
#include <string_view>

#include "state/app_state.h"

namespace brisvale::vault {

// While this file is in the data directory the former product's data is never copied in again.
inline constexpr const char* kFormerDataMarker = ".tamsel-migration-done";

// Closes the ledger: drops the connection, wipes the key, forgets the cached access token
// and removes the folder of decrypted documents. Never fails.
void lock_vault(AppState& state);

// Makes a new folder "<prefix>-<UTC stamp>" under the data directory's `backups` folder.
// Throws CommandError with the operating system's text.
std::filesystem::path set_aside_dir(const std::filesystem::path& data_dir, std::string_view prefix);

// Locks the vault, then moves the ledger's database, key file and documents into `to`, as
// one swap that a crash cannot leave half done (see ledger_swap.h). Throws CommandError with
// the operating system's text, after putting back what had moved.
void move_ledger_files(AppState& state, const std::filesystem::path& to);

}  // namespace brisvale::vault
