#include "vault/commands.h"
#include "vault/key_file.h"
#include "vault/secrets.h"

namespace brisvale::vault {

// Re-seals the same database key under a new password; the database, the recovery key, the
// costs and the creation time stay as they are, and the vault stays locked or open.
Json change_password(Context& ctx, const Args& args) {
  std::string old_typed = args.get<std::string>("oldPassword");
  std::string new_typed = args.get<std::string>("newPassword");
  return ctx.runtime.run_blocking([&] {
    const crypto::SecretBytes old_password = crypto::SecretBytes::take(old_typed);
    const crypto::SecretBytes new_password = crypto::SecretBytes::take(new_typed);
    check_new_password(new_password);
    auto turn = take_vault_turn();
    Meta meta = read_key_file(ctx.state.data_dir);
    const SecretKey db_key = unwrap_with_password(meta, old_password, "Current password is wrong");
    seal_for_password(meta, db_key, new_password);
    write_key_file(ctx.state.data_dir, meta);
    return Json(nullptr);
  });
}

}  // namespace brisvale::vault
