#include "backup/cloud_backup.h"

// Until the backup archive and the cloud side land.
namespace brisvale::backup {

bool backup_due_on_lock(Context&) { return false; }

std::string run_drive_backup(Context&, const CancelToken&) {
  throw CommandError("cloud backup is not available yet");
}


}  // namespace brisvale::backup
