#include <array>
#include <system_error>

#include "crypto/hex.h"
#include "crypto/random.h"
#include "crypto/recovery_key.h"
#include "crypto/seal.h"
#include "ledger/open_ledger_db.h"
#include "vault/commands.h"
#include "core/file_io.h"
#include "vault/key_file.h"
#include "vault/ledger_files.h"
#include "vault/ledger_swap.h"
#include "vault/new_ledger_kdf.h"
#include "vault/secrets.h"

namespace fs = std::filesystem;

namespace brisvale::vault {
namespace {

// A key file or database found without its partner belongs to a ledger nobody can open
// with a new key: it is set aside, never overwritten and never paired with a new key.
void set_aside_strays(AppState& state) {
  const fs::path& dir = state.data_dir;
  if (path_present(dir / "brisvale.json") || path_present(dir / "brisvale.db") ||
      path_present(dir / "brisvale.db-journal")) {
    move_ledger_files(state, set_aside_dir(dir, "locked-ledger"));
  }
}

// Removes what a failed create wrote, so no ledger can exist whose recovery key was never
// shown. Everything at these names was made by this create: strays were set aside first.
void undo_create(AppState& state) {
  lock_vault(state);
  std::error_code ignored;
  for (const char* name :
       {"brisvale.json", "brisvale.json.tmp", "brisvale.db", "brisvale.db-journal"}) {
    fs::remove(state.data_dir / name, ignored);
  }
}

std::string create_ledger(AppState& state, crypto::SecretBytes password) {
  auto turn = take_vault_turn();
  if (vault_exists(state.data_dir)) throw CommandError("A ledger already exists on this device");
  check_new_password(password);
  std::error_code ec;
  fs::create_directories(state.data_dir, ec);
  if (ec) throw CommandError(ec.message());
  set_aside_strays(state);

  SecretKey db_key;
  crypto::fill_random(std::span(db_key.data(), SecretKey::kSize));
  crypto::SecretBytes recovery_bytes(crypto::kRecoveryKeyBytes);
  crypto::fill_random(recovery_bytes.span());
  std::string recovery_key =
      crypto::format_recovery_key(std::span<const std::uint8_t, crypto::kRecoveryKeyBytes>(
          recovery_bytes.data(), crypto::kRecoveryKeyBytes));
  std::string canonical_text = crypto::normalize_recovery_key(recovery_key);
  const crypto::SecretBytes canonical = crypto::SecretBytes::take(canonical_text);

  Meta meta;
  meta.version = 1;
  meta.kdf = new_ledger_kdf();
  seal_for_password(meta, db_key, password);
  std::array<std::uint8_t, 16> rc_salt{};
  crypto::fill_random(rc_salt);
  {
    const SecretKey kek = crypto::derive_key(canonical.span(), rc_salt, meta.kdf);
    meta.rc_salt = crypto::to_hex(rc_salt);
    meta.rc_wrapped = crypto::to_hex(crypto::seal(kek, db_key.bytes()));
  }
  meta.created_at = created_at_now();

  try {
    write_key_file(state.data_dir, meta);
    ledger::open_ledger_db(state, std::move(db_key));
  } catch (...) {
    undo_create(state);
    throw;
  }
  clear_swap_notice(state.data_dir);
  return recovery_key;
}

}  // namespace

Json create(Context& ctx, const Args& args) {
  std::string password = args.get<std::string>("password");
  return ctx.runtime.run_blocking(
      [&] { return Json(create_ledger(ctx.state, crypto::SecretBytes::take(password))); });
}

}  // namespace brisvale::vault
