#include <fcntl.h>

#include <system_error>

#include "crypto/db_key.h"
#include "crypto/seal_stream.h"
#include "documents/blob_store.h"
#include "core/file_io.h"
#include "documents/commands.h"

namespace fs = std::filesystem;

namespace brisvale::documents {
namespace {

// An export must never land on the ledger's own files (the database, the key file, a blob).
bool inside(const fs::path& path, const fs::path& dir) {
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(fs::absolute(path), ec);
  if (ec) return false;
  const fs::path root = fs::weakly_canonical(dir, ec);
  if (ec) return false;
  auto t = target.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++t) {
    if (r->empty()) continue;  // a trailing separator
    if (t == target.end() || *t != *r) return false;
  }
  return true;
}

}  // namespace

Json doc_export(Context& ctx, const Args& args) {
  const std::string blob_id = args.get<std::string>("blobId");
  const std::string dest = args.path("dest");
  return ctx.runtime.run_blocking([&] {
    if (inside(dest, ctx.state.data_dir)) {
      throw CommandError("Choose a place outside Brisvale's data folder");
    }
    // Checked whole before the destination is touched, then decrypted a few megabytes at a
    // time; the document is never held in memory whole.
    const auto blob = open_blob(ctx.state, blob_id);
    const SecretKey key = crypto::documents_key(ctx.state);
    crypto::verify_fd(key, blob.file.get(), blob.size);
    const vault::FileHandle out = vault::open_file(dest, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    crypto::decrypt_fd(key, blob.file.get(), blob.size, out.get());
    return Json(nullptr);
  });
}

}  // namespace brisvale::documents
