#pragma once

#include <mutex>
#include <string>

#include "crypto/kdf.h"
#include "core/secret_bytes.h"
#include "state/secret_key.h"
#include "vault/key_file.h"

namespace brisvale::vault {

inline constexpr const char* kWrongPassword = "Wrong password";

// New passwords need at least 8 Unicode code points ("Use at least 8 characters").
void check_new_password(const crypto::SecretBytes& password);

// Vault commands that read or replace the ledger's files take turns, so two creates, or a
// create and a reset, can never interleave.
std::unique_lock<std::mutex> take_vault_turn();

// Draws a 16-byte salt and seals the database key under `password` with the key file's
// stored costs.
void seal_for_password(Meta& meta, const SecretKey& db_key, const crypto::SecretBytes& password);

// The database key sealed under the password; any failure (wrong password, damaged or
// impossible key file) becomes `wrong`.
SecretKey unwrap_with_password(const Meta& meta, const crypto::SecretBytes& password,
                               const char* wrong);

}  // namespace brisvale::vault
