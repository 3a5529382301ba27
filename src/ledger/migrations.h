#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace brisvale::ledger {

// The schema version of a ledger that has every script applied.
inline constexpr std::int64_t kSchemaVersion = 10;

// The file's `PRAGMA user_version`; throws CommandError with SQLite's message.
std::int64_t schema_version(sqlite3* db);

// Brings the schema from `from` to kSchemaVersion, each script with its version bump in a
// transaction of its own, so a failing script leaves the file at the version before it.
// Throws CommandError: "migration {n}: {error}" when script n fails, SQLite's message when
// the transaction itself cannot begin or commit, and a refusal when `from` is newer than
// this program (running on such a file could damage what the newer program wrote).
void migrate(sqlite3* db, std::int64_t from);

}  // namespace brisvale::ledger
