#include "crypto/db_key.h"

#include <sodium.h>

#include "crypto/crypto_error.h"
#include "crypto/hex.h"
#include "crypto/seal.h"

namespace brisvale::crypto {

SecretKey unwrap_db_key(std::string_view salt_hex, std::string_view wrapped_hex,
                        std::span<const std::uint8_t> secret, const KdfParams& params) {
  const auto salt = from_hex(salt_hex);
  const auto wrapped = from_hex(wrapped_hex);
  const SecretKey kek = derive_key(secret, salt, params);
  const SecretBytes plain = open_sealed(kek, wrapped);
  if (plain.size() != SecretKey::kSize) throw CryptoError("bad key length");
  return SecretKey(std::span<const std::uint8_t, SecretKey::kSize>(plain.data(), SecretKey::kSize));
}

SecretKey documents_key_for(const SecretKey& db_key) {
  crypto_hash_sha256_state sha;
  crypto_hash_sha256_init(&sha);
  crypto_hash_sha256_update(&sha, reinterpret_cast<const unsigned char*>(kDocumentsKeyLabel),
                            sizeof kDocumentsKeyLabel - 1);
  crypto_hash_sha256_update(&sha, db_key.data(), SecretKey::kSize);
  SecretKey out;
  crypto_hash_sha256_final(&sha, out.data());
  sodium_memzero(&sha, sizeof sha);
  return out;
}

SecretKey documents_key(AppState& state) {
  return state.db_key.with([](std::optional<SecretKey>& key) {
    if (!key) throw CommandError(kLocked);
    return documents_key_for(*key);
  });
}

}  // namespace brisvale::crypto
