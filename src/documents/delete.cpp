#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "documents/blob_store.h"
#include "documents/commands.h"
#include "core/file_io.h"

namespace brisvale::documents {

// Needs no key, so it works while the vault is locked. A blob already gone is success; any
// other failure is reported, never passed off as a deletion.
Json doc_delete(Context& ctx, const Args& args) {
  const std::string blob_id = args.get<std::string>("blobId");
  return ctx.runtime.run_blocking([&] {
    const auto path = blob_path(ctx.state.data_dir, blob_id);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return Json(nullptr);
      vault::throw_os_error(errno);
    }
    if (::unlink(path.c_str()) != 0) vault::throw_os_error(errno);
    return Json(nullptr);
  });
}

}  // namespace brisvale::documents
