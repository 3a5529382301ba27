#pragma once

#include <cstdint>
#include <string_view>

#include "ledger/migrations.h"

// Names and texts of the backup archive that the writer, the reader and the restore share.
namespace brisvale::backup {

inline constexpr std::string_view kManifestEntry = "manifest.json";
inline constexpr std::string_view kKeyFileName = "brisvale.json";
inline constexpr std::string_view kDatabaseName = "brisvale.db";
inline constexpr std::string_view kDocsFolder = "docs";
// The former product's names, still found in older archives.
inline constexpr std::string_view kFormerKeyFileName = "tamsel.json";
inline constexpr std::string_view kFormerDatabaseName = "tamsel.db";

inline constexpr std::string_view kAppVersion = "0.2.0";
// The ledger schema this build creates; archives from a later one are refused.
inline constexpr std::int64_t kCurrentSchema = ledger::kSchemaVersion;

inline constexpr std::string_view kPlainSqliteHeader{"SQLite format 3\0", 16};

inline constexpr const char* kNotABackup = "That file isn't a Brisvale backup";
inline constexpr const char* kDatabaseNotEncrypted =
    "That backup's database is empty or not encrypted, so it can't be restored";
inline constexpr const char* kNewerSchema =
    "That backup was made by a newer version of Brisvale. Update the app, then restore it.";

// The manifest and the key file are small JSON documents; anything bigger is not ours.
inline constexpr std::uint64_t kMaxRecordEntry = 1 << 20;

// Maps the former product's file names to the current ones; other names come back unchanged.
constexpr std::string_view current_entry_name(std::string_view name) {
  if (name == kFormerKeyFileName) return kKeyFileName;
  if (name == kFormerDatabaseName) return kDatabaseName;
  return name;
}

}  // namespace brisvale::backup
