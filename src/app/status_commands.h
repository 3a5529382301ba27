#pragma once

#include "app/args.h"
#include "app/context.h"
#include "app/json.h"

namespace brisvale::app {

// Whether a ledger exists and is open; never fails.
Json vault_status(Context& ctx, const Args& args);
// Answers null; reads nothing.
Json dev_route(Context& ctx, const Args& args);

}  // namespace brisvale::app
