#pragma once

#include <cstdint>
#include <span>

#include "state/secret_key.h"

namespace brisvale::crypto {

// Argon2id costs, in the order the key file stores them.
struct KdfParams {
  std::uint32_t m_cost = 0;  // memory in KiB
  std::uint32_t t_cost = 0;  // passes
  std::uint32_t p_cost = 0;  // lanes
  bool operator==(const KdfParams&) const = default;
};

// What a new ledger gets: 64 MiB, 3 passes, 1 lane.
inline constexpr KdfParams kNewLedgerKdf{65536, 3, 1};

// The most a key file may ask for. A tampered file could otherwise make one unlock allocate
// gigabytes or spin for hours; nothing this program writes comes near these.
inline constexpr std::uint32_t kMaxMemoryKib = 1u << 20;  // 1 GiB
inline constexpr std::uint32_t kMaxPasses = 64;
inline constexpr std::uint32_t kMaxLanes = 64;

// Argon2id (version 0x13) of the secret with the salt, no secret key and no associated data,
// 32 bytes out. Throws CryptoError with Argon2's own message for parameters outside its
// limits, or with our text for parameters beyond the caps above. Costly: blocking pool only.
SecretKey derive_key(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt,
                     const KdfParams& params);

}  // namespace brisvale::crypto
