#include "backup/sign_in_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "core/command_error.h"
#include "core/utf8.h"

namespace brisvale::backup {

namespace {

constexpr std::chrono::milliseconds kIdlePause{150};
constexpr int kReceiveTimeoutSeconds = 5;
constexpr std::size_t kMaxRequest = 8192;

constexpr std::string_view kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
constexpr std::string_view kSuccessPage =
    "<html><body style='font-family:sans-serif;padding:40px;color:#0B2A23'><h2>Brisvale is "
    "connected to Google Drive</h2><p>You can close this tab and return to the app.</p></body>"
    "</html>";
constexpr std::string_view kFailurePage =
    "<html><body style='font-family:sans-serif;padding:40px'><h2>Connection failed</h2><p>Return "
    "to Brisvale and try again.</p></body></html>";

[[noreturn]] void throw_os(int err) { throw CommandError(std::system_category().message(err)); }

void send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // the browser went away; nothing to do about it
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

void send_page(int fd, std::string_view page) {
  std::string reply =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
      std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n";
  reply += page;
  send_all(fd, reply);
}

bool is_white(std::string_view s, std::size_t& len) {
  static constexpr std::string_view kWide[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
                                               "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                               "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                               "\u2029", "\u202F", "\u205F", "\u3000"};
  if (!s.empty() && (s[0] == ' ' || (s[0] >= '\t' && s[0] <= '\r'))) {
    len = 1;
    return true;
  }
  for (auto w : kWide) {
    if (s.starts_with(w)) {
      len = w.size();
      return true;
    }
  }
  return false;
}

// The second white-space-separated field of the request's first line; "/" when missing.
std::string request_target(const std::string& request) {
  std::string_view line = request;
  if (auto lf = line.find('\n'); lf != std::string_view::npos) line = line.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> fields;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t len = 0;
    if (is_white(line.substr(i), len)) {
      if (start != std::string_view::npos) fields.push_back(line.substr(start, i - start));
      start = std::string_view::npos;
      i += len;
    } else {
      if (start == std::string_view::npos) start = i;
      ++i;
    }
  }
  if (start != std::string_view::npos) fields.push_back(line.substr(start));
  return fields.size() < 2 ? "/" : std::string(fields[1]);
}

// "http://localhost" followed by the target must be a URL; what can go wrong there is the
// port (a target starting with ':') or an empty host (one starting with '@').
void check_url(const std::string& target) {
  if (target.starts_with("@")) throw CommandError("empty host");
  if (!target.starts_with(":")) return;
  std::size_t end = target.find_first_of("/?#\\", 1);
  const std::string port = target.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  if (port.empty()) return;
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(port) > 65535) {
    throw CommandError("invalid port number");
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return to_valid_utf8(out);
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

Socket listen_on_loopback(int& port) {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.get() < 0) throw_os(errno);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw_os(errno);
  if (::listen(s.get(), 128) != 0) throw_os(errno);
  socklen_t len = sizeof addr;
  if (::getsockname(s.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) throw_os(errno);
  port = ntohs(addr.sin_port);
  return s;
}

std::optional<std::string> query_param(std::string_view url, std::string_view key) {
  auto q = url.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = url.substr(q + 1);
  if (auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (piece.empty()) continue;
    auto eq = piece.find('=');
    const std::string name = form_decode(piece.substr(0, eq));
    if (name != key) continue;
    return eq == std::string_view::npos ? std::string() : form_decode(piece.substr(eq + 1));
  }
  return std::nullopt;
}

std::string wait_for_sign_in_redirect(Socket listener, const std::string& expected_state,
                                      std::chrono::milliseconds limit) {
  const int flags = ::fcntl(listener.get(), F_GETFL);
  if (flags < 0 || ::fcntl(listener.get(), F_SETFL, flags | O_NONBLOCK) != 0) throw_os(errno);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The deadline holds even while requests keep arriving.
    if (std::chrono::steady_clock::now() > deadline) {
      throw CommandError("Timed out waiting for Google sign-in");
    }
    Socket conn(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (conn.get() < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) throw_os(errno);
      std::this_thread::sleep_for(kIdlePause);
      continue;
    }
    timeval timeout{kReceiveTimeoutSeconds, 0};
    ::setsockopt(conn.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request(kMaxRequest, '\0');
    const ssize_t n = ::recv(conn.get(), request.data(), request.size(), 0);
    request.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::string target = request_target(to_valid_utf8(request));
    check_url(target);
    const std::string url = "http://localhost" + target;
    const auto code = query_param(url, "code");
    const auto error = query_param(url, "error");
    if (!code && !error) {
      send_all(conn.get(), kNotFound);
      continue;
    }
    const auto state = query_param(url, "state");
    const bool matches = code && state && *state == expected_state;
    send_page(conn.get(), matches ? kSuccessPage : kFailurePage);
    if (error) throw CommandError("Sign-in was cancelled");
    if (!matches) throw CommandError("Sign-in response didn't match this request");
    return *code;
  }
}

}  // namespace brisvale::backup
