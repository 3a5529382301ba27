#pragma once

#include "core/args.h"
#include "state/context.h"
#include "core/json.h"

namespace brisvale::sheets {

// Spreadsheet rows for the page's statement imports.
Json sheet_rows(Context& ctx, const Args& args);

}  // namespace brisvale::sheets
