#include "vault/commands.h"
#include "vault/ledger_files.h"
#include "vault/secrets.h"

namespace brisvale::vault {

// For a ledger that can no longer be opened: its files go aside without a password.
Json start_over(Context& ctx, const Args&) {
  return ctx.runtime.run_blocking([&] {
    auto turn = take_vault_turn();
    if (!vault_exists(ctx.state.data_dir)) {
      throw CommandError("There's no ledger on this device to set aside");
    }
    const auto folder = set_aside_dir(ctx.state.data_dir, "locked-ledger");
    move_ledger_files(ctx.state, folder);
    return Json(folder.string());
  });
}

}  // namespace brisvale::vault
