#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "core/secret_bytes.h"

namespace brisvale::vault {

// Something is at the path, whatever it is or points to (a dangling link counts).
bool path_present(const std::filesystem::path& path);

// The operating system's text for an errno value, as a command failure.
[[noreturn]] void throw_os_error(int errnum);

// An open file descriptor, closed exactly once.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ~FileHandle();
  int get() const { return fd_; }

 private:
  int fd_;
};

// open(2) that throws the system's text on failure.
FileHandle open_file(const std::filesystem::path& path, int flags, unsigned mode = 0);
void write_all(const FileHandle& file, std::span<const std::uint8_t> bytes);
// Reads up to out.size() bytes; answers how many there were.
std::size_t read_up_to(const FileHandle& file, std::span<std::uint8_t> out);

// fsync(2): what was written to the file (or a folder's list of names) is on the disk when it
// returns. A file system that cannot flush at all (EINVAL) is taken as it is.
void flush(const FileHandle& file);
// Opens a file or folder by its path and flushes it; a symbolic link, which holds nothing to
// flush, is left alone.
void flush_path(const std::filesystem::path& path);

// Writes `bytes` to "<target>.tmp", flushes it and its folder, renames it over the target and
// flushes the folder again, so a crash leaves either the old file or the new one, never a
// torn one.
void replace_file_durably(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// rename(2) without replacing, then both folders flushed so the order of renames survives a
// power cut. Throws CommandError with the operating system's text.
void durable_move(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace brisvale::vault
