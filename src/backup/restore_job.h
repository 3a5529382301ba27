#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "state/app_state.h"

namespace brisvale::backup {

// How the restore moves a file or folder to its new place (never replacing one); tests put
// failures in its way.
using MoveFn = std::function<void(const std::filesystem::path&, const std::filesystem::path&)>;

// Replaces the ledger in the data directory with the one inside a backup archive and answers
// the folder that now holds the previous ledger. The archive is checked and unpacked before
// anything of the current ledger is touched; a failure (or a crash) while swapping puts the
// previous ledger back, or the setup step completes the swap. The vault is left locked. Restores run one at a time. Throws CommandError.
std::filesystem::path run_restore(AppState& state, const std::filesystem::path& archive,
                                  const MoveFn& move = {});

// A path as the page shows it: ill-formed text replaced by U+FFFD.
std::string display_path(const std::filesystem::path& path);

}  // namespace brisvale::backup
