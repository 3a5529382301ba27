#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "state/context.h"

namespace brisvale::vault {

// The last cloud backup a lock gives a chance: whether one is due, and one run of it.
struct FinalBackup {
  std::function<bool(Context&)> due;
  std::function<std::string(Context&, const CancelToken&)> run;
};

inline constexpr std::chrono::milliseconds kFinalBackupLimit{20000};

// Runs a due final backup for at most `limit` (its outcome is ignored; an abandoned run
// finishes on its own), then closes the ledger. Never fails.
void finish_and_lock(Context& ctx, const FinalBackup& backup, std::chrono::milliseconds limit);

}  // namespace brisvale::vault
