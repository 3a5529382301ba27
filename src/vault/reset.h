#pragma once

#include <filesystem>
#include <functional>

#include "state/context.h"
#include "core/secret_bytes.h"

namespace brisvale::vault {

// Writes the safety archive of a reset (without recording a backup time).
using SafetyArchive = std::function<void(Context&, const std::filesystem::path&)>;

// Proves the password, writes the safety archive into a new "pre-reset" folder and moves the
// ledger's files there. Answers the folder.
std::filesystem::path reset_ledger(Context& ctx, const crypto::SecretBytes& password,
                                   const SafetyArchive& archive);

}  // namespace brisvale::vault
