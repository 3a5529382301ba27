#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace brisvale::backup {

inline constexpr std::chrono::seconds kSignInWait{180};

// An owned socket descriptor, closed when its owner ends.
class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket();
  int get() const { return fd_; }

 private:
  int fd_;
};

// A TCP listener on 127.0.0.1 with a port the system picks. Throws CommandError with the
// system's text.
Socket listen_on_loopback(int& port);

// Waits for the browser's redirect: answers the authorization code, or throws CommandError
// ("Timed out waiting for Google sign-in", "Sign-in was cancelled", "Sign-in response didn't
// match this request", or a socket or URL error). Requests without `code` or `error` get a
// 404 and the wait goes on, but never past `limit`. Closes the listener in every outcome.
std::string wait_for_sign_in_redirect(Socket listener, const std::string& expected_state,
                                      std::chrono::milliseconds limit = kSignInWait);

// The decoded value of the first query pair of `url` named `key`.
std::optional<std::string> query_param(std::string_view url, std::string_view key);

}  // namespace brisvale::backup
