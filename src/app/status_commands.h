#pragma once

#include "core/args.h"
#include "state/context.h"
#include "core/json.h"

namespace brisvale::app {

// Whether a ledger exists and is open; never fails.
Json vault_status(Context& ctx, const Args& args);
// Answers null; reads nothing.
Json dev_route(Context& ctx, const Args& args);

}  // namespace brisvale::app
