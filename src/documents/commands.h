#pragma once

#include "core/args.h"
#include "state/context.h"
#include "core/json.h"

namespace brisvale::documents {

// The encrypted document store: files kept encrypted beside the ledger.
Json doc_store(Context& ctx, const Args& args);
Json doc_open(Context& ctx, const Args& args);
Json doc_export(Context& ctx, const Args& args);
Json doc_delete(Context& ctx, const Args& args);

}  // namespace brisvale::documents
