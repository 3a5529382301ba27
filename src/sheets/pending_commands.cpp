#include "sheets/commands.h"

// Commands whose bodies have not been built yet answer a clear text through the real path.
namespace brisvale::sheets {

Json sheet_rows(Context&, const Args&) { throw CommandError("sheet_rows is not available yet"); }

}  // namespace brisvale::sheets
