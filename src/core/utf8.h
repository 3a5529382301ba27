#pragma once

#include <string>
#include <string_view>

namespace brisvale {

bool is_valid_utf8(std::string_view bytes);

// `bytes` with each maximal ill-formed subsequence replaced by U+FFFD, the way decoders
// that follow the Unicode recommendation repair text.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace brisvale
