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

// Writes `bytes` to "<target>.tmp", flushes it to disk, renames it over the target and
// flushes the folder, so a crash leaves either the old file or the new one, never a torn one.
void replace_file_durably(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace brisvale::vault
