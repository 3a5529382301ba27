#include <fcntl.h>

#include <algorithm>

#include "documents/blob_store.h"
#include "documents/commands.h"
#include "documents/decrypted_copies.h"

namespace fs = std::filesystem;

namespace brisvale::documents {
namespace {

// One component that stays inside its folder whatever the page sent.
std::string safe_copy_name(std::string_view file_name) {
  std::string name = name_of_path(file_name).value_or("document");
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
  return name;
}

fs::path decrypt_copy(AppState& state, const std::string& blob_id, const std::string& file_name) {
  const std::string name = safe_copy_name(file_name);
  const fs::path folder = new_copy_folder(state.data_dir);
  const Plaintext plain = read_blob(state, blob_id);
  const fs::path copy = folder / name;
  // Readable by the user alone, never executable, never through a planted link.
  write_document(copy, plain.bytes, O_EXCL | O_NOFOLLOW, 0600);
  return copy;
}

}  // namespace

Json doc_open(Context& ctx, const Args& args) {
  const std::string blob_id = args.get<std::string>("blobId");
  const std::string file_name = args.get<std::string>("fileName");
  const fs::path copy =
      ctx.runtime.run_blocking([&] { return decrypt_copy(ctx.state, blob_id, file_name); });
  ctx.opener.open_path(copy);
  return nullptr;
}

}  // namespace brisvale::documents
