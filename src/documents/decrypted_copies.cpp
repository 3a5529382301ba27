#include "documents/decrypted_copies.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "core/command_error.h"
#include "crypto/random.h"
#include "core/file_io.h"

namespace fs = std::filesystem;

namespace brisvale::documents {
namespace {

void make_private_dir(const fs::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0) {
    if (errno != EEXIST) vault::throw_os_error(errno);
    // An older folder may have been made with wider rights.
    if (::chmod(dir.c_str(), 0700) != 0) vault::throw_os_error(errno);
  }
}

}  // namespace

fs::path decrypted_copies_dir(const fs::path& data_dir) { return data_dir / "tmp"; }

fs::path new_copy_folder(const fs::path& data_dir) {
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) throw CommandError(ec.message());
  const fs::path tmp = decrypted_copies_dir(data_dir);
  make_private_dir(tmp);
  const fs::path folder = tmp / crypto::uuid_v4();
  make_private_dir(folder);
  return folder;
}

void remove_decrypted_copies(const fs::path& data_dir) {
  std::error_code ignored;
  fs::remove_all(decrypted_copies_dir(data_dir), ignored);
}

}  // namespace brisvale::documents
