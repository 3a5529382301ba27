#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brisvale::crypto {

inline constexpr std::size_t kRecoveryKeyBytes = 16;

// As shown to the user: 32 upper-case hex digits in eight groups of four joined by hyphens.
std::string format_recovery_key(std::span<const std::uint8_t, kRecoveryKeyBytes> bytes);

// The canonical text a recovery key is derived from: only its ASCII hex digits, in order,
// upper-cased. Hyphens, spaces and everything else are dropped; the length is not checked.
std::string normalize_recovery_key(std::string_view typed);

}  // namespace brisvale::crypto
