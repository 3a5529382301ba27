#include "core/file_io.h"

#include <fcntl.h>
#include <stdio.h>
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

void flush(const FileHandle& file) {
  if (::fsync(file.get()) != 0 && errno != EINVAL) throw_os_error(errno);
}

void flush_path(const std::filesystem::path& path) {
  // Non-blocking, so a FIFO at the name cannot hold the caller.
  const int fd =
      ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return;
    throw_os_error(errno);
  }
  flush(FileHandle(fd));
}

void replace_file_durably(const std::filesystem::path& target,
                          std::span<const std::uint8_t> bytes) {
  std::filesystem::path tmp = target;
  tmp += ".tmp";
  {
    FileHandle file = open_file(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write_all(file, bytes);
    flush(file);
  }
  flush_path(target.parent_path());
  if (::rename(tmp.c_str(), target.c_str()) != 0) throw_os_error(errno);
  // The rename itself must reach the disk before the caller relies on the new file.
  flush_path(target.parent_path());
}

void durable_move(const std::filesystem::path& from, const std::filesystem::path& to) {
  // What moves, and its name where it is, reach the disk before the new name can point at it:
  // after a power cut the new name never leads to an empty or short file.
  flush_path(from);
  flush_path(from.parent_path());
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) throw_os_error(errno);
    // A file system without the flag: the target folder is ours, so checking first is enough.
    if (path_present(to)) throw_os_error(EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0) throw_os_error(errno);
  }
  flush_path(to.parent_path());
  if (from.parent_path() != to.parent_path()) flush_path(from.parent_path());
}

}  // namespace brisvale::vault
