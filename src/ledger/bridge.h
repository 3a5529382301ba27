#pragma once

#include <cstdint>
#include <string>

#include "core/args.h"
#include "core/json.h"
#include "core/connection.h"

namespace brisvale::ledger {

// What one executed statement did: rows it changed itself and the connection's last row id.
struct ExecResult {
  std::uint64_t changes = 0;
  std::int64_t last_insert_id = 0;
  Json to_json() const;
};

// Prepares, binds and runs exactly one statement that returns no rows. A text holding a
// second statement is refused before anything runs: silently dropping it would lose a write.
ExecResult execute_statement(const Connection& db, const std::string& sql, const Json& params);

// The array under `key`; any other type fails with the usual wrong-type text.
const Json& array_arg(const Args& args, const std::string& key);

}  // namespace brisvale::ledger
