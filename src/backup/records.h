#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace brisvale::backup {

// What "manifest.json" of an archive describes.
struct Manifest {
  std::string app_version;
  std::int64_t schema = 0;
  std::string created_at;
  std::string computer;
  std::int64_t members = 0;
  std::int64_t transactions = 0;
  std::int64_t holdings = 0;
};

// The manifest as the archive carries it: two-space indent, keys in their fixed order, no
// line break after the closing brace.
std::string manifest_text(const Manifest& m);
Json manifest_json(const Manifest& m);

// Strict readers of the records an archive carries: exactly one JSON value, an object whose
// keys name the fields (others skipped, none twice) or an array of the values in order,
// every field present with its exact JSON type. None when the bytes are no such record.
std::optional<Manifest> parse_manifest(std::string_view bytes);
// Whether the bytes read as a key file whose key-derivation settings are ones this program
// would use to open a ledger.
bool is_usable_key_file(std::string_view bytes);

}  // namespace brisvale::backup
