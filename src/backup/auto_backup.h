#pragma once

#include "state/context.h"

namespace brisvale::backup {

// Whether the automatic loop would start a cloud backup now: connected, automatic backup
// on, no run under way, changes pending whose newest is two minutes old, the last success
// ten minutes back and any retry wait over. Nothing is due while a restore swaps files or
// the vault is locked.
bool auto_backup_due(AppState& state);

// One turn of the loop after its pause: runs a due backup and waits for it.
void auto_backup_turn(Context& ctx);

}  // namespace brisvale::backup
