#include "ledger/open_ledger_db.h"
#include "vault/commands.h"
#include "vault/key_file.h"
#include "vault/ledger_swap.h"
#include "vault/secrets.h"

namespace brisvale::vault {

Json unlock(Context& ctx, const Args& args) {
  std::string typed = args.get<std::string>("password");
  return ctx.runtime.run_blocking([&] {
    const crypto::SecretBytes password = crypto::SecretBytes::take(typed);
    auto turn = take_vault_turn();
    const Meta meta = read_key_file(ctx.state.data_dir);
    ledger::open_ledger_db(ctx.state, unwrap_with_password(meta, password, kWrongPassword),
                          ledger::Create::kNo);
    clear_swap_notice(ctx.state.data_dir);  // the person has found the password it needs
    return Json(nullptr);
  });
}

}  // namespace brisvale::vault
