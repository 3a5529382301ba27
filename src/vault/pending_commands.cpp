#include "vault/commands.h"

// Commands whose bodies have not been built yet answer a clear text through the real path.
namespace brisvale::vault {

Json create(Context&, const Args&) { throw CommandError("create is not available yet"); }
Json unlock(Context&, const Args&) { throw CommandError("unlock is not available yet"); }
Json lock(Context&, const Args&) { throw CommandError("lock is not available yet"); }
Json change_password(Context&, const Args&) {
  throw CommandError("change_password is not available yet");
}
Json recover(Context&, const Args&) { throw CommandError("recover is not available yet"); }
Json reset(Context&, const Args&) { throw CommandError("reset is not available yet"); }
Json start_over(Context&, const Args&) { throw CommandError("start_over is not available yet"); }

}  // namespace brisvale::vault
