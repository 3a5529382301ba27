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
#include "documents/blob_writer.h"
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
  const bool made = fs::create_directories(docs, ec);
  if (ec) throw CommandError(ec.message());
  if (made) vault::flush_path(state.data_dir);
  const std::string blob_id = crypto::uuid_v4();
  const fs::path target = blob_path(state.data_dir, blob_id);
  // Read, sealed and written a few megabytes at a time through one buffer. The page records
  // the document once this answers, so the blob must be on the disk by then.
  write_blob_durably(target, [&](int out) { crypto::seal_fd(key, file.get(), size, out); });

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
