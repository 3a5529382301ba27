#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "crypto/kdf.h"
#include "state/app_state.h"
#include "state/secret_key.h"

namespace brisvale::crypto {

// Decodes salt and sealed key from hex, derives the key-encryption key from the secret and
// opens the seal. Throws CryptoError: the hex codec's or Argon2's message, the seal's texts,
// or "bad key length" when the opened key is not 32 bytes.
SecretKey unwrap_db_key(std::string_view salt_hex, std::string_view wrapped_hex,
                        std::span<const std::uint8_t> secret, const KdfParams& params);

// The label that separates the documents key from every other use of the database key.
// Every stored document depends on it: it can never change.
inline constexpr char kDocumentsKeyLabel[] = "brisvale.docs.key";
static_assert(sizeof kDocumentsKeyLabel - 1 == 17);

// SHA-256 of the label and the database key. Throws CommandError "state poisoned" or
// "locked" when no key is held.
SecretKey documents_key(AppState& state);
SecretKey documents_key_for(const SecretKey& db_key);

}  // namespace brisvale::crypto
