#pragma once

#include <sqlite3.h>

#include "core/json.h"

namespace brisvale::ledger {

// Binds `values` (a JSON array) to the statement's parameters in order. Fails with the
// "Wrong number of parameters" text when the counts differ, else with SQLite's message.
// Strings are bound without a copy: `values` must outlive the statement's use.
void bind_json_params(sqlite3_stmt* stmt, const Json& values);

// The JSON form of column `column` of the statement's current row.
Json column_value_to_json(sqlite3_stmt* stmt, int column);

}  // namespace brisvale::ledger
