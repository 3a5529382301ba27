#include "vault/ledger_files.h"

// Until the vault's own versions land.
namespace brisvale::vault {

void lock_vault(AppState&) {}

std::filesystem::path set_aside_dir(const std::filesystem::path&, std::string_view) {
  throw CommandError("setting a ledger aside is not available yet");
}

void move_ledger_files(AppState&, const std::filesystem::path&) {
  throw CommandError("setting a ledger aside is not available yet");
}

}  // namespace brisvale::vault
