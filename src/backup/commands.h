#pragma once

#include "core/args.h"
#include "state/context.h"
#include "core/json.h"

namespace brisvale::backup {

// Local and cloud backup. drive_status is answered synchronously and never fails.
Json backup_local(Context& ctx, const Args& args);
Json restore_local(Context& ctx, const Args& args);
Json drive_connect(Context& ctx, const Args& args);
Json drive_status(Context& ctx, const Args& args);
Json drive_list(Context& ctx, const Args& args);
Json drive_backup(Context& ctx, const Args& args);
Json drive_restore(Context& ctx, const Args& args);
Json drive_disconnect(Context& ctx, const Args& args);

// Started once by the setup step; runs for the life of the process.
void start_auto_backup_loop(Context& ctx);

}  // namespace brisvale::backup
