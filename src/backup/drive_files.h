#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "state/context.h"
#include "core/json.h"

namespace brisvale::backup {

// One file of the Drive's application-data folder.
struct DriveFile {
  std::string id;
  std::string name;
  std::optional<std::string> size;
  std::optional<std::string> created_time;
  std::optional<std::string> computer;
};

// Every file of the folder, newest first, all pages joined. Throws CommandError.
std::vector<DriveFile> list_drive_backups(Context& ctx);
Json to_json(const std::vector<DriveFile>& files);

// The ids of the backups to keep: the newest 20, then the newest of each UTC day within 31
// days and of each month within 367 days; undated ones are always kept. Only files named
// like backups are candidates. `now_ns`: nanoseconds since 1970, UTC.
std::set<std::string> select_backups_to_keep(const std::vector<DriveFile>& files,
                                             std::int64_t now_ns);

// Whether a name is one of ours (or the former product's) backups.
bool is_backup_name(const std::string& name);

// Drive file ids are letters, digits, '-' and '_': nothing else may reach a request path.
bool is_valid_file_id(const std::string& id);

}  // namespace brisvale::backup
