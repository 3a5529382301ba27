#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

namespace brisvale {

// The file in the data directory whose lock the running program holds; it also names the
// holder's process id.
inline constexpr const char* kInstanceLockName = ".instance.lock";

// Another copy of the program holds the data directory `folder`. `holder` is its process id
// when it could be read.
class AnotherInstance : public std::runtime_error {
 public:
  AnotherInstance(std::optional<pid_t> who, std::filesystem::path dir)
      : std::runtime_error("Brisvale is already running on this data folder"),
        holder(who),
        folder(std::move(dir)) {}
  std::optional<pid_t> holder;
  std::filesystem::path folder;
};

// One program per data directory: the lock is held from the setup step until the process
// ends (the kernel lets go of it however the process ends), so a second start learns of the
// first before it looks at, tidies or opens anything in the folder.
class InstanceLock {
 public:
  // Takes the lock, or throws AnotherInstance; any other failure throws std::runtime_error.
  static InstanceLock take(const std::filesystem::path& data_dir);

  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&&) = delete;
  InstanceLock(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace brisvale
