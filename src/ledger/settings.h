#pragma once

#include <optional>
#include <string>

#include "core/connection.h"

namespace brisvale::ledger {

// The text of a setting; none when the row is missing, its value is not text, or the read
// fails. The caller holds the `db` lock.
std::optional<std::string> get_setting(const Connection& db, const std::string& key);
// Inserts or replaces a setting; throws CommandError with SQLite's message. The native side
// never deletes a setting: it writes "" to clear one.
void set_setting(const Connection& db, const std::string& key, const std::string& value);

}  // namespace brisvale::ledger
