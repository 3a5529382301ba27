#include "crypto/recovery_key.h"

#include "crypto/hex.h"

namespace brisvale::crypto {

std::string format_recovery_key(std::span<const std::uint8_t, kRecoveryKeyBytes> bytes) {
  const std::string digits = normalize_recovery_key(to_hex(bytes));
  std::string out;
  out.reserve(39);
  for (std::size_t i = 0; i < digits.size(); i += 4) {
    if (i > 0) out.push_back('-');
    out.append(digits, i, 4);
  }
  return out;
}

std::string normalize_recovery_key(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  for (char c : typed) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
      out.push_back(c);
    } else if (c >= 'a' && c <= 'f') {
      out.push_back(static_cast<char>(c - 'a' + 'A'));
    }
  }
  return out;
}

}  // namespace brisvale::crypto
