#pragma once

#include "state/app_state.h"

namespace brisvale::ledger {

// Opens "brisvale.db" in the data directory with the raw key, brings it to the current
// schema, stores a pending refresh token, then installs the connection and the key in the
// state. Throws CommandError with the failure text; the state is untouched on failure.
void open_ledger_db(AppState& state, SecretKey key);

}  // namespace brisvale::ledger
