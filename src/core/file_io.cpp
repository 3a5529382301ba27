#include "core/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/command_error.h"

namespace brisvale::vault {

bool path_present(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void throw_os_error(int errnum) { throw CommandError(std::generic_category().message(errnum)); }

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle open_file(const std::filesystem::path& path, int flags, unsigned mode) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) throw_os_error(errno);
  return FileHandle(fd);
}

void write_all(const FileHandle& file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_os_error(errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

std::size_t read_up_to(const FileHandle& file, std::span<std::uint8_t> out) {
  std::size_t total = 0;
  while (total < out.size()) {
    const ssize_t n = ::read(file.get(), out.data() + total, out.size() - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_os_error(errno);
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

void replace_file_durably(const std::filesystem::path& target,
                          std::span<const std::uint8_t> bytes) {
  std::filesystem::path tmp = target;
  tmp += ".tmp";
  {
    FileHandle file = open_file(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write_all(file, bytes);
    if (::fsync(file.get()) != 0) throw_os_error(errno);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) throw_os_error(errno);
  // The rename itself must reach the disk before the caller relies on the new file.
  FileHandle dir =
      open_file(target.parent_path().empty() ? "." : target.parent_path(), O_RDONLY | O_DIRECTORY);
  if (::fsync(dir.get()) != 0) throw_os_error(errno);
}

}  // namespace brisvale::vault
