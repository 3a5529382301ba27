#pragma once

#include <cstdint>
#include <span>

#include "state/secret_key.h"

namespace brisvale::crypto {

// The one encrypted format (see seal.h) written and read through one reused buffer of a few
// megabytes instead of the whole file in memory. The bytes are exactly those seal() gives
// for the same plaintext and nonce, and open_sealed() reads what these write (and back).
// XChaCha20-Poly1305 is run as its parts: HChaCha20 gives the subkey for the IETF
// ChaCha20-Poly1305 of the library with the fastest vector code.

inline constexpr std::size_t kStreamChunk = 4 << 20;

// Reads up to `size` plaintext bytes from `in` (from its start, by offset) and writes nonce,
// ciphertext and tag to `out` at its current position. Answers the plaintext bytes sealed
// (fewer than `size` when the file shrank). Throws CryptoError, or CommandError with the
// operating system's text.
std::uint64_t seal_fd(const SecretKey& key, int in, std::uint64_t size, int out);
// The same with a given nonce; for tests that compare bytes.
std::uint64_t seal_fd_with_nonce(const SecretKey& key, std::span<const std::uint8_t, 24> nonce,
                                 int in, std::uint64_t size, int out);

// Decrypts the sealed file `in` of `size` bytes to `out` and checks its tag, reading it once.
// The tag is known only at the end, so `out` has received unauthenticated plaintext when this
// throws: it must be a scratch file the caller discards then. Throws CryptoError kTooShort /
// kDecryptFailed, or CommandError with the operating system's text.
void open_fd(const SecretKey& key, int in, std::uint64_t size, int out);

}  // namespace brisvale::crypto
