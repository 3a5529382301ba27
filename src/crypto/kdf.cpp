#include "crypto/kdf.h"

#include <argon2.h>

#include <limits>

#include "crypto/crypto_error.h"

namespace brisvale::crypto {

SecretKey derive_key(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt,
                     const KdfParams& params) {
  if (params.m_cost > kMaxMemoryKib || params.t_cost > kMaxPasses || params.p_cost > kMaxLanes) {
    throw CryptoError("Argon2 parameters are larger than this program allows");
  }
  constexpr auto kMaxLength = std::numeric_limits<std::uint32_t>::max();
  if (secret.size() >= kMaxLength) throw CryptoError(argon2_error_message(ARGON2_PWD_TOO_LONG));
  if (salt.size() >= kMaxLength) throw CryptoError(argon2_error_message(ARGON2_SALT_TOO_LONG));

  SecretKey out;
  // libargon2 wipes its working memory before releasing it.
  const int rc =
      argon2id_hash_raw(params.t_cost, params.m_cost, params.p_cost, secret.data(), secret.size(),
                        salt.data(), salt.size(), out.data(), SecretKey::kSize);
  if (rc != ARGON2_OK) throw CryptoError(argon2_error_message(rc));
  return out;
}

}  // namespace brisvale::crypto
