#include "app/command_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/status_commands.h"
#include "backup/cloud_backup.h"
#include "backup/commands.h"
#include "documents/commands.h"
#include "ledger/commands.h"
#include "providers/commands.h"
#include "sheets/commands.h"
#include "vault/commands.h"

namespace brisvale {
namespace {

using enum Execution;

// Closing or resetting a ledger gives the backup side its turn; the vault itself knows nothing
// of backups.
Json lock_after_final_backup(Context& ctx, const Args& args) {
  return vault::lock(ctx, args, {backup::backup_due_on_lock, backup::run_drive_backup});
}
Json reset_after_safety_archive(Context& ctx, const Args& args) {
  return vault::reset(ctx, args, [](Context& c, const std::filesystem::path& p) {
    backup::write_backup_archive(c, p, false);
  });
}

constexpr std::array kCommands = {
    CommandEntry{"vault_status", app::vault_status, kSync},
    CommandEntry{"vault_create", vault::create, kTask, {"password"}},
    CommandEntry{"vault_unlock", vault::unlock, kTask, {"password"}},
    CommandEntry{"vault_lock", lock_after_final_backup, kTask},
    CommandEntry{
        "vault_change_password", vault::change_password, kTask, {"oldPassword", "newPassword"}},
    CommandEntry{"vault_recover", vault::recover, kTask, {"recoveryKey", "newPassword"}},
    CommandEntry{"vault_reset", reset_after_safety_archive, kTask, {"password"}},
    CommandEntry{"vault_start_over", vault::start_over, kTask},
    CommandEntry{"db_query", ledger::db_query, kTask, {"sql", "params"}},
    CommandEntry{"db_execute", ledger::db_execute, kTask, {"sql", "params"}},
    CommandEntry{"db_batch", ledger::db_batch, kTask, {"statements"}},
    CommandEntry{"doc_store", documents::doc_store, kTask, {"path"}},
    CommandEntry{"doc_open", documents::doc_open, kTask, {"blobId", "fileName"}},
    CommandEntry{"doc_export", documents::doc_export, kTask, {"blobId", "dest"}},
    CommandEntry{"doc_delete", documents::doc_delete, kTask, {"blobId"}},
    CommandEntry{"market_quotes", providers::market_quotes, kTask, {"symbols"}},
    CommandEntry{"market_search", providers::market_search, kTask, {"query"}},
    CommandEntry{"market_history", providers::market_history, kTask, {"symbol"}},
    CommandEntry{"market_history_weekly", providers::market_history_weekly, kTask, {"symbol"}},
    CommandEntry{"market_price_on", providers::market_price_on, kTask, {"symbol", "date"}},
    CommandEntry{
        "market_price_high_on", providers::market_price_high_on, kTask, {"symbol", "date"}},
    CommandEntry{"market_dividends", providers::market_dividends, kTask, {"symbol"}},
    CommandEntry{"market_fx", providers::market_fx, kTask, {"currencies"}},
    CommandEntry{"market_fx_history", providers::market_fx_history, kTask, {"currency", "start"}},
    CommandEntry{"market_mf_history", providers::market_mf_history, kTask, {"code"}},
    CommandEntry{"market_amfi_sync", providers::market_amfi_sync, kTask},
    CommandEntry{"nse_equities", providers::nse_equities, kTask},
    CommandEntry{"nse_symbol_changes", providers::nse_symbol_changes, kTask},
    CommandEntry{"backup_local", backup::backup_local, kTask, {"dest"}},
    CommandEntry{"restore_local", backup::restore_local, kTask, {"src"}},
    CommandEntry{"drive_connect", backup::drive_connect, kTask},
    CommandEntry{"drive_status", backup::drive_status, kTask},
    CommandEntry{"drive_list", backup::drive_list, kTask},
    CommandEntry{"drive_backup", backup::drive_backup, kTask},
    CommandEntry{"drive_restore", backup::drive_restore, kTask, {"fileId"}},
    CommandEntry{"drive_disconnect", backup::drive_disconnect, kTask},
    CommandEntry{"sheet_rows", sheets::sheet_rows, kTask, {"bytes"}},
    CommandEntry{"dev_route", app::dev_route, kSync},
};
static_assert(kCommands.size() == 38);

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
  // Every command name is 8 to 21 characters long: anything else is no command.
  if (name.size() < 8 || name.size() > 21) return nullptr;
  auto it = std::find_if(kCommands.begin(), kCommands.end(),
                         [&](const CommandEntry& e) { return e.name == name; });
  return it == kCommands.end() ? nullptr : &*it;
}

}  // namespace brisvale
