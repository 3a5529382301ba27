#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Text conversions the binary formats need: their strings are UTF-16 or single bytes.
namespace brisvale::sheets {

void append_utf8(std::string& out, char32_t c);

// Appends `count` UTF-16LE code units; an unpaired surrogate becomes U+FFFD.
void append_utf16le(std::string& out, const std::uint8_t* data, std::size_t count);

}  // namespace brisvale::sheets
