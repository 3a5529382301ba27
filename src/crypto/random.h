#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brisvale::crypto {

// Fills the buffer from the system's cryptographic generator (getrandom, else /dev/urandom).
void fill_random(std::span<std::uint8_t> out);

// A random UUID version 4 in its lower-case hyphenated form (36 characters).
std::string uuid_v4();

}  // namespace brisvale::crypto
