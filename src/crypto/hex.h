#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisvale::crypto {

// Two lower-case hex digits per byte, no separator.
std::string to_hex(std::span<const std::uint8_t> bytes);

// Accepts upper- and lower-case digits. Throws CryptoError naming an odd length or the
// first invalid character and its position.
std::vector<std::uint8_t> from_hex(std::string_view text);

}  // namespace brisvale::crypto
