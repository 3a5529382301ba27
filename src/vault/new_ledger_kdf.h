#pragma once

#include <optional>

#include "crypto/kdf.h"

namespace brisvale::vault {

// The costs a new ledger is sealed with: crypto::kNewLedgerKdf.
crypto::KdfParams new_ledger_kdf();

// For test programs only, which make many ledgers: new ledgers get these costs instead;
// nullopt restores the real ones. The program itself never calls it.
void override_new_ledger_kdf_for_tests(std::optional<crypto::KdfParams> params);

}  // namespace brisvale::vault
