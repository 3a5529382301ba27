#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisvale::backup {

// RFC 3339 in UTC with the offset "+00:00": no fraction for a whole second, otherwise 3, 6
// or 9 digits, the fewest that keep every non-zero digit.
std::string rfc3339_utc(std::chrono::system_clock::time_point at);

// Unix seconds of an RFC 3339 text with any offset (a space may stand for the T); none when
// it does not parse.
std::optional<std::int64_t> parse_rfc3339(std::string_view text);
// The same instant in nanoseconds since 1970, the fraction kept.
std::optional<std::int64_t> parse_rfc3339_ns(std::string_view text);

}  // namespace brisvale::backup
