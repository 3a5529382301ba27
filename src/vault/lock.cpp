#include "vault/lock.h"

#include "vault/commands.h"
#include "vault/ledger_files.h"

namespace brisvale::vault {

void finish_and_lock(Context& ctx, const FinalBackup& backup, std::chrono::milliseconds limit) {
  bool due = false;
  try {
    due = backup.due(ctx);
  } catch (const std::exception&) {
    // Whatever cannot be read counts as nothing due.
  }
  if (due) {
    try {
      ctx.runtime.race<std::string>(
          [run = backup.run, context = ctx](const CancelToken& cancel) mutable {
            return run(context, cancel);
          },
          limit);
    } catch (const std::exception&) {
      // The run's failure is its own to record; locking goes on.
    }
  }
  lock_vault(ctx.state);
}

// Runs in its task, not on the blocking pool: most of it is waiting.
Json lock(Context& ctx, const Args&, const FinalBackup& backup) {
  finish_and_lock(ctx, backup, kFinalBackupLimit);
  return nullptr;
}

}  // namespace brisvale::vault
