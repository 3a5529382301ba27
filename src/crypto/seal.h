#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/secret_bytes.h"
#include "state/secret_key.h"

namespace brisvale::crypto {

// The one encrypted format: nonce (24) | ciphertext (as long as the plaintext) | tag (16),
// XChaCha20-Poly1305 with empty associated data.
inline constexpr std::size_t kNonceSize = 24;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kSealOverhead = kNonceSize + kTagSize;

inline constexpr const char* kTooShort = "ciphertext too short";
inline constexpr const char* kDecryptFailed = "decryption failed (wrong key or corrupted data)";

// Seals in place: `blob` holds the plaintext at offset kNonceSize and leaves kTagSize spare
// bytes at its end; a fresh nonce and the tag are written around it.
void seal_in_place(const SecretKey& key, std::span<std::uint8_t> blob);
std::vector<std::uint8_t> seal(const SecretKey& key, std::span<const std::uint8_t> plaintext);

// Checks the tag in constant time before anything is decrypted, then decrypts in place and
// answers the plaintext's place inside `blob`. Throws CryptoError kTooShort / kDecryptFailed.
std::span<std::uint8_t> open_in_place(const SecretKey& key, std::span<std::uint8_t> blob);
SecretBytes open_sealed(const SecretKey& key, std::span<const std::uint8_t> blob);

}  // namespace brisvale::crypto
