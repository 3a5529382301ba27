#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "crypto/kdf.h"

namespace brisvale::vault {

inline constexpr const char* kKeyFileName = "brisvale.json";
inline constexpr const char* kNoLedger = "No ledger found";

// What "brisvale.json" holds: everything that turns a password or the recovery key into the
// database key. Fields in file order.
struct Meta {
  std::uint32_t version = 1;  // read as given, never interpreted
  crypto::KdfParams kdf;
  std::string pw_salt;     // hex, 16 bytes when written here
  std::string pw_wrapped;  // hex of the database key sealed under the password
  std::string rc_salt;
  std::string rc_wrapped;  // hex of the database key sealed under the recovery key
  std::string created_at;  // RFC 3339 UTC with +00:00, copied unchanged by every rewrite
  bool operator==(const Meta&) const = default;
};

// Keys in any order, unknown keys ignored; a missing or repeated key, a wrong type or a
// number outside u32 fails with a message naming it and its line and column.
Meta parse_meta(std::string_view text);
// Two-space pretty form, no line break after the closing brace.
std::string serialize_meta(const Meta& meta);

// "No ledger found" when the file is missing, unreadable or not UTF-8; else parse_meta.
Meta read_key_file(const std::filesystem::path& data_dir);
// Through "brisvale.json.tmp", flushed and renamed; the previous key file stays in force on
// any failure, which answers the operating system's text.
void write_key_file(const std::filesystem::path& data_dir, const Meta& meta);

// Now, as the key file writes `created_at`: fraction digits 0, 3, 6 or 9, shortest exact.
std::string created_at_now();

}  // namespace brisvale::vault
