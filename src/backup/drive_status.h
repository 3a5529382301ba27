#pragma once

#include <cstdint>
#include <optional>

#include "core/json.h"
#include "state/app_state.h"

namespace brisvale::backup {

struct BackupState {
  std::int64_t seq = 0;
  std::int64_t backed_up_seq = 0;
  std::optional<std::int64_t> changed_at;
};

// The counters of the open ledger. Throws CommandError ("state poisoned", "locked", or the
// database's text).
BackupState read_backup_state(AppState& state);

struct DriveStatus {
  bool connected = false;
  bool built_in = false;
  std::optional<std::string> account;
  bool auto_backup = true;
  bool busy = false;
  std::optional<std::string> last_ok_at;
  std::optional<std::string> last_error;
  bool pending = false;
};

// What the status shows; never fails: whatever cannot be read counts as absent.
DriveStatus drive_status_snapshot(AppState& state);
Json to_json(const DriveStatus& status);

}  // namespace brisvale::backup
