#include "vault/new_ledger_kdf.h"

#include <mutex>

namespace brisvale::vault {
namespace {

std::mutex override_mutex;
std::optional<crypto::KdfParams> override_params;

}  // namespace

crypto::KdfParams new_ledger_kdf() {
  std::lock_guard lock(override_mutex);
  return override_params.value_or(crypto::kNewLedgerKdf);
}

void override_new_ledger_kdf_for_tests(std::optional<crypto::KdfParams> params) {
  std::lock_guard lock(override_mutex);
  override_params = params;
}

}  // namespace brisvale::vault
