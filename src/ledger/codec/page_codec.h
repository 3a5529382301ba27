#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "state/secret_key.h"

namespace brisvale::codec {

// The encrypted page layout: 4096-byte pages whose last 80 bytes hold a fresh 16-byte IV and
// a 64-byte HMAC-SHA512 of the ciphertext, the IV and the little-endian page number. Page 1
// starts with the 16-byte salt in clear in place of the SQLite header text.
inline constexpr std::size_t kPageSize = 4096;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kIvSize = 16;
inline constexpr std::size_t kHmacSize = 64;
inline constexpr int kReserveBytes = kIvSize + kHmacSize;

using Salt = std::array<std::uint8_t, kSaltSize>;

// Reads the raw-key literal x'<64 hex digits>' (any letter case). Anything else is nullopt:
// passphrases would need a key stretching step the ledger never uses.
std::optional<SecretKey> parse_raw_key(std::string_view text);

// Encrypts and authenticates single pages with one raw key. The OpenSSL contexts are made
// once, so a page costs no allocation or algorithm lookup. Not thread-safe: one connection
// uses it at a time.
class PageCodec {
 public:
  explicit PageCodec(SecretKey key);
  ~PageCodec();
  PageCodec(const PageCodec&) = delete;
  PageCodec& operator=(const PageCodec&) = delete;

  bool same_key(const SecretKey& key) const;

  // The salt decides the HMAC key; page 1 carries it. Until one is known nothing can be
  // checked or written. False only if the crypto library or the random source fails.
  bool has_salt() const { return has_salt_; }
  const Salt& salt() const { return salt_; }
  bool set_salt(const Salt& salt);
  bool set_random_salt();

  // `in` and `out` are kPageSize bytes and may be the same buffer. Page 1 gets the salt in
  // its first 16 bytes. Needs a salt; false only if the crypto library fails.
  bool encrypt(std::uint32_t pgno, const std::uint8_t* in, std::uint8_t* out);

  // Checks the HMAC, then decrypts; page 1 gets "SQLite format 3" back and its salt is
  // adopted. False when the page does not authenticate: `out` is then left untouched.
  bool decrypt(std::uint32_t pgno, const std::uint8_t* in, std::uint8_t* out);

 private:
  struct Impl;
  bool page_hmac(std::uint32_t pgno, const std::uint8_t* data, std::size_t size, std::uint8_t* mac);
  // A fresh IV from a block drawn from the generator; false if the generator fails.
  bool next_iv(std::uint8_t* iv);

  SecretKey key_;
  Salt salt_{};
  bool has_salt_ = false;
  std::unique_ptr<Impl> impl_;
  static constexpr std::size_t kIvsPerDraw = 256;
  std::array<std::uint8_t, kIvSize * kIvsPerDraw> iv_pool_{};
  std::size_t iv_next_ = kIvSize * kIvsPerDraw;  // empty until the first page
  int iv_pid_ = 0;
};

}  // namespace brisvale::codec
