#include "ledger/open_ledger_db.h"

namespace brisvale::ledger {

void open_ledger_db(AppState&, SecretKey) {
  throw CommandError("opening the ledger is not available yet");
}

}  // namespace brisvale::ledger
