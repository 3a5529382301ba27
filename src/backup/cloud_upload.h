#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "state/context.h"
#include "core/http_client.h"

namespace brisvale::backup {

inline constexpr std::uint64_t kChunkSize = 8 * 1024 * 1024;

// Writes a fresh archive at `path`, sends it to the Drive's application-data folder with the
// resumable protocol, prunes old backups and records the backup in the ledger the archive
// came from. Answers the file name; throws CommandError with the user's sentence. Once
// `abandoned` is set it stops at its next step and records nothing.
std::string upload_backup(Context& ctx, const std::filesystem::path& path, const std::string& name,
                          const std::atomic<bool>& abandoned);

// The next offset a 308 reply's Range header asks for: one past the last byte the service
// holds; 0 when the header is missing or unreadable.
std::uint64_t offset_after(const std::optional<std::string>& range);

// The start request's body: compact, keys in byte order.
std::string upload_metadata(const std::string& name, const std::string& app_version,
                            const std::string& computer, std::int64_t schema);

}  // namespace brisvale::backup
