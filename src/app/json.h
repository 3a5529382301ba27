#pragma once

#include <nlohmann/json.hpp>

namespace brisvale {

// Replies keep their keys in the order they were written: the page and tests rely on
// the documented key order (vault_status, drive_status, rows of db_query).
using Json = nlohmann::ordered_json;

}  // namespace brisvale
