#include "crypto/db_key.h"
#include "crypto/recovery_key.h"
#include "ledger/open_ledger_db.h"
#include "vault/commands.h"
#include "core/file_io.h"
#include "vault/key_file.h"
#include "vault/ledger_swap.h"
#include "vault/secrets.h"

namespace brisvale::vault {

// Proves the recovery key, puts a new password in force and opens the ledger.
Json recover(Context& ctx, const Args& args) {
  std::string typed_key = args.get<std::string>("recoveryKey");
  std::string new_typed = args.get<std::string>("newPassword");
  return ctx.runtime.run_blocking([&] {
    const crypto::SecretBytes new_password = crypto::SecretBytes::take(new_typed);
    check_new_password(new_password);
    auto turn = take_vault_turn();
    Meta meta = read_key_file(ctx.state.data_dir);
    // Checked before the key file is rewritten: a new password for a database that is not
    // there would open nothing.
    if (!path_present(ctx.state.data_dir / ledger::kLedgerFileName)) {
      throw CommandError(ledger::kMissingDatabase);
    }
    std::string canonical_text = crypto::normalize_recovery_key(typed_key);
    sodium_memzero(typed_key.data(), typed_key.size());
    const crypto::SecretBytes canonical = crypto::SecretBytes::take(canonical_text);
    SecretKey db_key;
    try {
      db_key = crypto::unwrap_db_key(meta.rc_salt, meta.rc_wrapped, canonical.span(), meta.kdf);
    } catch (const std::exception&) {
      throw CommandError("That recovery key doesn't match this ledger");
    }
    seal_for_password(meta, db_key, new_password);
    write_key_file(ctx.state.data_dir, meta);
    ledger::open_ledger_db(ctx.state, std::move(db_key), ledger::Create::kNo);
    clear_swap_notice(ctx.state.data_dir);
    return Json(nullptr);
  });
}

}  // namespace brisvale::vault
