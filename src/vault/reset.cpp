#include "vault/reset.h"

#include "vault/commands.h"
#include "vault/key_file.h"
#include "vault/ledger_files.h"
#include "vault/ledger_swap.h"
#include "vault/secrets.h"

namespace brisvale::vault {

std::filesystem::path reset_ledger(Context& ctx, const crypto::SecretBytes& password,
                                   const SafetyArchive& archive) {
  auto turn = take_vault_turn();
  const Meta meta = read_key_file(ctx.state.data_dir);
  unwrap_with_password(meta, password, kWrongPassword);  // proof only; the key is wiped
  const auto folder = set_aside_dir(ctx.state.data_dir, "pre-reset");
  const auto safety = folder / "brisvale-backup-before-reset.zip";
  try {
    archive(ctx, safety);
  } catch (...) {
    // Nothing was set aside: neither a half-written archive nor its empty folder stays.
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(safety.string() + ".part"), ec);
    remove_if_empty(folder);
    throw;
  }
  move_ledger_files(ctx.state, folder);
  return folder;
}

Json reset(Context& ctx, const Args& args, const SafetyArchive& archive) {
  std::string typed = args.get<std::string>("password");
  return ctx.runtime.run_blocking([&] {
    const crypto::SecretBytes password = crypto::SecretBytes::take(typed);
    const auto folder = reset_ledger(ctx, password, archive);
    return Json(folder.string());
  });
}

}  // namespace brisvale::vault
