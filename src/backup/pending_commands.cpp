#include "backup/commands.h"

// Commands whose bodies have not been built yet answer a clear text through the real path.
namespace brisvale::backup {

Json drive_connect(Context&, const Args&) {
  throw CommandError("drive_connect is not available yet");
}
Json drive_list(Context&, const Args&) { throw CommandError("drive_list is not available yet"); }
Json drive_backup(Context&, const Args&) {
  throw CommandError("drive_backup is not available yet");
}
Json drive_restore(Context&, const Args&) {
  throw CommandError("drive_restore is not available yet");
}
Json drive_disconnect(Context&, const Args&) {
  throw CommandError("drive_disconnect is not available yet");
}

}  // namespace brisvale::backup

namespace brisvale::backup {

// Until cloud backup exists: nothing is connected, nothing runs.
Json drive_status(Context&, const Args&) {
  return Json{{"connected", false},    {"built_in", false}, {"account", nullptr},
              {"auto", true},          {"busy", false},     {"last_ok_at", nullptr},
              {"last_error", nullptr}, {"pending", false}};
}

void start_auto_backup_loop(Context&) {}

}  // namespace brisvale::backup
