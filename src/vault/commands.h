#pragma once

#include <filesystem>

#include "core/args.h"
#include "state/context.h"
#include "core/json.h"
#include "vault/lock.h"
#include "vault/reset.h"

namespace brisvale::vault {

// Vault commands: the family's password, recovery key and the lifecycle of the ledger.
// Both the key file and the database are present (each only looked up, whatever its kind).
bool vault_exists(const std::filesystem::path& data_dir);

Json create(Context& ctx, const Args& args);
Json unlock(Context& ctx, const Args& args);
Json lock(Context& ctx, const Args& args, const FinalBackup& backup);
Json change_password(Context& ctx, const Args& args);
Json recover(Context& ctx, const Args& args);
Json reset(Context& ctx, const Args& args, const SafetyArchive& archive);
Json start_over(Context& ctx, const Args& args);

}  // namespace brisvale::vault
