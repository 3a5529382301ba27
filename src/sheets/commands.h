#pragma once

#include "app/args.h"
#include "app/context.h"
#include "app/json.h"

namespace brisvale::sheets {

// Spreadsheet rows for the page's statement imports.
Json sheet_rows(Context& ctx, const Args& args);

}  // namespace brisvale::sheets
