#pragma once

#include <filesystem>

#include "core/connection.h"
#include "state/app_state.h"

namespace brisvale::ledger {

// The ledger's file name inside the data directory.
inline constexpr const char* kLedgerFileName = "brisvale.db";

// Opens "brisvale.db" in the data directory with the raw key, brings it to the current
// schema, stores a pending refresh token, then installs the connection and the key in the
// state. Throws CommandError with the failure text; on failure the vault is left locked
// or as it was, never with a connection but no key. With Create::kNo (unlocking an existing
// ledger) a missing database answers kMissingDatabase and nothing is made.
inline constexpr const char* kMissingDatabase =
    "The ledger's database file is missing, so it can't be opened";
enum class Create { kNo, kYes };
void open_ledger_db(AppState& state, SecretKey key, Create create = Create::kYes);

// Opens (creating when missing) and keys one ledger file, proving the key fits, with the
// connection settings of an open ledger but without touching its schema. Throws
// CommandError ("Could not open the database with this key" when the key does not fit).
Connection open_ledger_file(const std::filesystem::path& path, const SecretKey& key,
                            Create create = Create::kYes);

}  // namespace brisvale::ledger
