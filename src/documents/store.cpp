#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "crypto/db_key.h"
#include "crypto/random.h"
#include "crypto/seal.h"
#include "crypto/seal_stream.h"
#include "documents/blob_store.h"
#include "documents/commands.h"
#include "core/file_io.h"

namespace fs = std::filesystem;

namespace brisvale::documents {
namespace {

Json store_document(AppState& state, const std::string& path) {
  // Non-blocking open: a pipe or device must be refused, not waited on.
  const vault::FileHandle file = vault::open_file(path, O_RDONLY | O_NONBLOCK);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) vault::throw_os_error(errno);
  if (!S_ISREG(st.st_mode)) throw CommandError("Only regular files can be stored");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > kMaxDocumentBytes) throw CommandError("Files over 100 MB aren't supported");

  const SecretKey key = crypto::documents_key(state);
  const fs::path docs = state.data_dir / "docs";
  std::error_code ec;
  fs::create_directories(docs, ec);
  if (ec) throw CommandError(ec.message());
  const std::string blob_id = crypto::uuid_v4();
  const fs::path target = blob_path(state.data_dir, blob_id);
  try {
    // Read, sealed and written a few megabytes at a time through one buffer.
    const vault::FileHandle out =
        vault::open_file(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
    crypto::seal_fd(key, file.get(), size, out.get());
  } catch (...) {
    ::unlink(target.c_str());  // a torn blob is no use to anyone
    throw;
  }

  const std::string file_name = name_of_path(path).value_or("document");
  return Json{{"blob_id", blob_id},
              {"file_name", file_name},
              {"size", size},
              {"mime", mime_for_name(file_name)}};
}

}  // namespace

Json doc_store(Context& ctx, const Args& args) {
  const std::string path = args.path("path");
  return ctx.runtime.run_blocking([&] { return store_document(ctx.state, path); });
}

}  // namespace brisvale::documents
