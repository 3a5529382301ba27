#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "crypto/db_key.h"
#include "crypto/random.h"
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

// Decrypts into a scratch file beside the destination and renames it over the destination only
// once the tag has checked, so no unauthenticated byte ever carries the chosen name and a file
// already there stays as it was when the blob turns out damaged.
void open_blob_to(const SecretKey& key, const BlobFile& blob, const fs::path& dest) {
  const fs::path scratch = dest.parent_path() / (".brisvale-export-" + crypto::uuid_v4() + ".part");
  try {
    {
      const vault::FileHandle out =
          vault::open_file(scratch, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      crypto::open_fd(key, blob.file.get(), blob.size, out.get());
    }
    if (::rename(scratch.c_str(), dest.c_str()) != 0) vault::throw_os_error(errno);
  } catch (...) {
    ::unlink(scratch.c_str());
    throw;
  }
}

}  // namespace

Json doc_export(Context& ctx, const Args& args) {
  const std::string blob_id = args.get<std::string>("blobId");
  const std::string dest = args.path("dest");
  return ctx.runtime.run_blocking([&] {
    if (inside(dest, ctx.state.data_dir)) {
      throw CommandError("Choose a place outside Brisvale's data folder");
    }
    // Decrypted and checked in one pass, a few megabytes at a time; the document is never
    // held in memory whole.
    const auto blob = open_blob(ctx.state, blob_id);
    open_blob_to(crypto::documents_key(ctx.state), blob, dest);
    return Json(nullptr);
  });
}

}  // namespace brisvale::documents
