#pragma once

#include "app/args.h"
#include "app/context.h"
#include "app/json.h"

namespace brisvale::ledger {

// The SQL bridge and the encrypted document store.
Json db_query(Context& ctx, const Args& args);
Json db_execute(Context& ctx, const Args& args);
Json db_batch(Context& ctx, const Args& args);
Json doc_store(Context& ctx, const Args& args);
Json doc_open(Context& ctx, const Args& args);
Json doc_export(Context& ctx, const Args& args);
Json doc_delete(Context& ctx, const Args& args);

}  // namespace brisvale::ledger
