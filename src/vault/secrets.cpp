#include "vault/secrets.h"

#include <array>

#include "core/command_error.h"
#include "crypto/db_key.h"
#include "crypto/hex.h"
#include "crypto/random.h"
#include "crypto/seal.h"

namespace brisvale::vault {

void check_new_password(const crypto::SecretBytes& password) {
  std::size_t code_points = 0;
  for (std::uint8_t b : password.span()) {
    if ((b & 0xC0) != 0x80) ++code_points;  // every byte that starts a UTF-8 sequence
  }
  if (code_points < 8) throw CommandError("Use at least 8 characters");
}

std::unique_lock<std::mutex> take_vault_turn() {
  static std::mutex turn;
  return std::unique_lock(turn);
}

void seal_for_password(Meta& meta, const SecretKey& db_key, const crypto::SecretBytes& password) {
  std::array<std::uint8_t, 16> salt{};
  crypto::fill_random(salt);
  const SecretKey kek = crypto::derive_key(password.span(), salt, meta.kdf);
  meta.pw_salt = crypto::to_hex(salt);
  meta.pw_wrapped = crypto::to_hex(crypto::seal(kek, db_key.bytes()));
}

SecretKey unwrap_with_password(const Meta& meta, const crypto::SecretBytes& password,
                               const char* wrong) {
  try {
    return crypto::unwrap_db_key(meta.pw_salt, meta.pw_wrapped, password.span(), meta.kdf);
  } catch (const std::exception&) {
    throw CommandError(wrong);
  }
}

}  // namespace brisvale::vault
