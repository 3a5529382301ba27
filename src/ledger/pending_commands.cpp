#include "ledger/commands.h"

// Commands whose bodies have not been built yet answer a clear text through the real path.
namespace brisvale::ledger {

Json db_query(Context&, const Args&) { throw CommandError("db_query is not available yet"); }
Json db_execute(Context&, const Args&) { throw CommandError("db_execute is not available yet"); }
Json db_batch(Context&, const Args&) { throw CommandError("db_batch is not available yet"); }

}  // namespace brisvale::ledger
