#include "app/status_commands.h"

#include "vault/commands.h"
#include "vault/ledger_swap.h"

namespace brisvale::app {

Json vault_status(Context& ctx, const Args&) {
  const bool exists = vault::vault_exists(ctx.state.data_dir);
  // Which opening of the ledger is open: work the page starts carries it with its writes.
  const std::optional<std::string> opening = ctx.state.open_identity();
  const bool unlocked = opening.has_value();
  // u8string keeps the bytes; invalid UTF-8 is replaced when the reply is serialised.
  const auto dir = ctx.state.data_dir.u8string();
  Json status{{"exists", exists},
              {"unlocked", unlocked},
              {"data_dir", std::string(dir.begin(), dir.end())},
              {"ledger", opening ? Json(*opening) : Json(nullptr)}};
  // Only when a start has something to tell about a swap a crash interrupted.
  if (Json notice = vault::read_swap_notice(ctx.state.data_dir); !notice.is_null()) {
    status["interrupted_swap"] = std::move(notice);
  }
  return status;
}

Json dev_route(Context&, const Args&) { return nullptr; }

}  // namespace brisvale::app
