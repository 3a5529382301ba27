#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisvale {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // complete, query included
  HeaderList headers;
  std::string body;
  // Total limit for the whole exchange; empty means the client's default.
  std::optional<std::chrono::milliseconds> timeout;
  // False for requests that carry secrets or whole files: a redirect then comes back as the
  // reply instead of sending the body on to wherever it points.
  bool follow_redirects = true;
  // When set, the body of a 2xx reply is handed over piece by piece instead of being kept in
  // `body`; returning false stops the transfer (it then fails as a body error).
  std::function<bool(std::string_view)> body_sink;
};

struct HttpResponse {
  long status = 0;
  HeaderList headers;  // of the final response, names as sent
  std::string body;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(const std::string& name) const;
};

// A request that could not complete: no connection, time-out, too many redirects, TLS.
// The text is the transport's own message. kRedirect: the redirect limit was passed;
// kBody: the reply had begun (a final status arrived) when the failure struck.
class HttpError : public std::runtime_error {
 public:
  enum class Kind { kConnect, kTimeout, kOther, kRedirect, kBody };
  HttpError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The one way out to the network. Every request carries the fixed User-Agent and, unless it
// sets its own, Accept "*/*"; follows at most 10 redirects; no compression; the system CA
// bundle; the proxy variables of the environment. Nothing of a request or reply is logged.
// One client per operation; it may be used from several threads at once.
class HttpClient {
 public:
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) "
      "Version/17.0 Safari/605.1.15";
  static constexpr std::chrono::milliseconds kDefaultTimeout{25'000};
  static constexpr long kMaxRedirects = 10;

  explicit HttpClient(std::chrono::milliseconds default_timeout = kDefaultTimeout)
      : default_timeout_(default_timeout) {}

  HttpResponse send(const HttpRequest& request) const;
  HttpResponse get(const std::string& url, HeaderList headers = {}) const;
  HttpResponse post_form(const std::string& url, const HeaderList& fields,
                         HeaderList headers = {}) const;

 private:
  std::chrono::milliseconds default_timeout_;
};

// Builds the client for one operation; throws HttpError when the transport cannot be set up.
HttpClient http_client();

// Percent-encodes a query or path component (RFC 3986 unreserved characters stay).
std::string url_encode(const std::string& text);
// "a=1&b=2" with both sides encoded.
std::string form_encode(const HeaderList& fields);

}  // namespace brisvale
