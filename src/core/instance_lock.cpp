#include "core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

namespace brisvale {
namespace {

std::optional<pid_t> read_holder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return std::nullopt;
  long pid = 0;
  const auto [end, ec] = std::from_chars(text, text + n, pid);
  if (ec != std::errc() || pid <= 1 || end == text) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

InstanceLock InstanceLock::take(const std::filesystem::path& data_dir) {
  const auto path = data_dir / kInstanceLockName;
  // Never inherited: a program this one starts (a document's viewer) must not keep it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    throw std::runtime_error(std::string(std::strerror(errno)) + ": " + path.string());
  }
  InstanceLock lock(fd);
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno == EWOULDBLOCK) throw AnotherInstance(read_holder(fd), data_dir);
    throw std::runtime_error(std::string(std::strerror(errno)) + ": " + path.string());
  }
  // Who holds it, for a later start to call forward; a failure here only costs that.
  const std::string pid = std::to_string(::getpid());
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return lock;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace brisvale
