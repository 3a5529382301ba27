#include "ledger/open_ledger_db.h"
#include "vault/commands.h"
#include "vault/key_file.h"
#include "vault/ledger_swap.h"
#include "vault/secrets.h"

namespace brisvale::vault {

namespace {

// After a restore the ledger here opens with another password than the one it replaced; the
// refusal says which one it wants.
std::string wrong_password_text(const std::filesystem::path& data_dir) {
  const Json notice = read_swap_notice(data_dir, NoticeOf::kAnyRun);
  if (notice.is_null() || notice["op"] != "restore") return kWrongPassword;
  if (notice["finished"] == true) {
    return std::string(kWrongPassword) +
           ". This is the restored backup: use the password it was made with.";
  }
  return std::string(kWrongPassword) +
         ". The restore was undone and your ledger is as it was: use its own password.";
}

}  // namespace

Json unlock(Context& ctx, const Args& args) {
  std::string typed = args.get<std::string>("password");
  return ctx.runtime.run_blocking([&] {
    const crypto::SecretBytes password = crypto::SecretBytes::take(typed);
    auto turn = take_vault_turn();
    const Meta meta = read_key_file(ctx.state.data_dir);
    const std::string wrong = wrong_password_text(ctx.state.data_dir);
    ledger::open_ledger_db(ctx.state, unwrap_with_password(meta, password, wrong.c_str()),
                          ledger::Create::kNo);
    clear_swap_notice(ctx.state.data_dir);  // the person has found the password it needs
    return Json(nullptr);
  });
}

}  // namespace brisvale::vault
