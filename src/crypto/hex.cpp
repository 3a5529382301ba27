#include "crypto/hex.h"

#include "crypto/crypto_error.h"

namespace brisvale::crypto {
namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
  return out;
}

std::vector<std::uint8_t> from_hex(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (digit_value(text[i]) < 0) {
      const auto c = static_cast<unsigned char>(text[i]);
      const std::string shown =
          c >= 0x20 && c < 0x7f ? std::string(1, text[i]) : "\\x" + to_hex(std::span(&c, 1));
      throw CryptoError("Invalid character '" + shown + "' at position " + std::to_string(i));
    }
  }
  if (text.size() % 2 != 0) throw CryptoError("Odd number of digits");
  std::vector<std::uint8_t> out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] =
        static_cast<std::uint8_t>(digit_value(text[2 * i]) << 4 | digit_value(text[2 * i + 1]));
  }
  return out;
}

}  // namespace brisvale::crypto
