#include "documents/commands.h"

// Commands whose bodies have not been built yet answer a clear text through the real path.
namespace brisvale::documents {

Json doc_store(Context&, const Args&) { throw CommandError("doc_store is not available yet"); }
Json doc_open(Context&, const Args&) { throw CommandError("doc_open is not available yet"); }
Json doc_export(Context&, const Args&) { throw CommandError("doc_export is not available yet"); }
Json doc_delete(Context&, const Args&) { throw CommandError("doc_delete is not available yet"); }

}  // namespace brisvale::documents
