#include "shell/invoke_key.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace brisvale::shell {

std::string z85_encode(std::span<const unsigned char> bytes) {
  static constexpr std::string_view kAlphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  if (bytes.size() % 4 != 0) throw std::invalid_argument("z85 needs a multiple of 4 bytes");
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                         (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char digits[5];
    for (int d = 4; d >= 0; --d) {
      digits[d] = kAlphabet[word % 85];
      word /= 85;
    }
    text.append(digits, 5);
  }
  return text;
}

std::string make_invoke_key() {
  if (sodium_init() < 0) throw std::runtime_error("the system random source is unavailable");
  std::array<unsigned char, 16> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  std::string key = z85_encode(bytes);
  sodium_memzero(bytes.data(), bytes.size());
  return key;
}

bool keys_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace brisvale::shell
