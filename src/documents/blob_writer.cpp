#include "documents/blob_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "core/file_io.h"

namespace fs = std::filesystem;

namespace brisvale::documents {

void write_blob_durably(const fs::path& target, const std::function<void(int fd)>& write) {
  fs::path partial = target;
  partial += kPartialBlobSuffix;
  try {
    {
      const vault::FileHandle out =
          vault::open_file(partial, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
      write(out.get());
    }
    vault::durable_move(partial, target);
  } catch (...) {
    ::unlink(partial.c_str());  // a torn blob is no use to anyone
    throw;
  }
}

void remove_partial_blobs(const fs::path& data_dir, fs::file_time_type before) {
  std::error_code ec;
  fs::directory_iterator docs(data_dir / "docs", ec);
  for (; !ec && docs != fs::directory_iterator(); docs.increment(ec)) {
    const fs::path& path = docs->path();
    if (!path.filename().string().ends_with(std::string(".bin") + kPartialBlobSuffix)) continue;
    std::error_code stat_ec;
    if (!docs->is_regular_file(stat_ec) || docs->last_write_time(stat_ec) >= before || stat_ec) {
      continue;
    }
    fs::remove(path, stat_ec);
  }
}

}  // namespace brisvale::documents
