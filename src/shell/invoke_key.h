#pragma once

#include <span>
#include <string>
#include <string_view>

namespace brisvale::shell {

// Z85 text of bytes whose count is a multiple of 4: each big-endian 32-bit word becomes five
// characters, most significant base-85 digit first.
std::string z85_encode(std::span<const unsigned char> bytes);

// A fresh key for this start: 16 bytes from the system random source as 20 Z85 characters.
std::string make_invoke_key();

// Compares two keys in time that depends only on their lengths.
bool keys_equal(std::string_view a, std::string_view b);

}  // namespace brisvale::shell
