#pragma once

#include "core/args.h"
#include "state/context.h"
#include "core/json.h"

namespace brisvale::ledger {

// The SQL bridge: the page reads and changes the ledger through these.
Json db_query(Context& ctx, const Args& args);
Json db_execute(Context& ctx, const Args& args);
Json db_batch(Context& ctx, const Args& args);

}  // namespace brisvale::ledger
