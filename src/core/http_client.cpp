#include "core/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace brisvale {
namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw HttpError(HttpError::Kind::kOther, "could not initialise the HTTP client");
    }
  });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct BodyTarget {
  CURL* curl;
  std::string* body;
  const std::function<bool(std::string_view)>* sink;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* target = static_cast<BodyTarget*>(user);
  if (*target->sink) {
    long status = 0;
    curl_easy_getinfo(target->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) {
      return (*target->sink)(std::string_view(data, size * count)) ? size * count : 0;
    }
  }
  target->body->append(data, size * count);
  return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* headers = static_cast<HeaderList*>(user);
  std::string line(data, size * count);
  // A new status line starts the headers of the next response in a redirect chain.
  if (line.rfind("HTTP/", 0) == 0) {
    headers->clear();
    return size * count;
  }
  auto colon = line.find(':');
  if (colon == std::string::npos) return size * count;
  auto trim = [](std::string s) {
    auto not_space = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
  };
  headers->emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  return size * count;
}

HttpError::Kind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Kind::kTimeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpError::Kind::kConnect;
    default:
      return HttpError::Kind::kOther;
  }
}

}  // namespace

std::optional<std::string> HttpResponse::header(const std::string& name) const {
  auto same = [&](const std::string& other) {
    return std::equal(name.begin(), name.end(), other.begin(), other.end(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  };
  for (const auto& [key, value] : headers) {
    if (same(key)) return value;
  }
  return std::nullopt;
}

HttpResponse HttpClient::send(const HttpRequest& request) const {
  global_init();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw HttpError(HttpError::Kind::kOther, "could not create an HTTP request");
  CURL* c = curl.get();

  HttpResponse response;
  char error[CURL_ERROR_SIZE] = {0};
  std::unique_ptr<curl_slist, ListDeleter> headers;
  bool has_accept = false;
  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    if (lower == "accept") has_accept = true;
    if (lower == "content-type") has_content_type = true;
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  }
  if (!has_accept) headers.reset(curl_slist_append(headers.release(), "Accept: */*"));
  // A body without a type of its own (an upload chunk) must not get libcurl's form type.
  if (!has_content_type) headers.reset(curl_slist_append(headers.release(), "Content-Type:"));
  // libcurl would add "Expect: 100-continue" to large uploads; servers need not support it.
  headers.reset(curl_slist_append(headers.release(), "Expect:"));

  const auto timeout = request.timeout.value_or(default_timeout_);
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  BodyTarget body_target{c, &response.body, &request.body_sink};
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body_target);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &response.headers);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);

  if (request.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // A 301/302/303 must not turn a PUT or DELETE into something else.
    curl_easy_setopt(c, CURLOPT_POSTREDIR, CURL_REDIR_POST_ALL);
  }

  CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    std::string text = error[0] != 0 ? error : curl_easy_strerror(code);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    HttpError::Kind kind = kind_of(code);
    if (code == CURLE_TOO_MANY_REDIRECTS) {
      kind = HttpError::Kind::kRedirect;
    } else if (status != 0 && (status < 300 || status >= 400)) {
      kind = HttpError::Kind::kBody;
    }
    throw HttpError(kind, text);
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

HttpResponse HttpClient::get(const std::string& url, HeaderList headers) const {
  return send(HttpRequest{.method = "GET", .url = url, .headers = std::move(headers)});
}

HttpResponse HttpClient::post_form(const std::string& url, const HeaderList& fields,
                                   HeaderList headers) const {
  headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  return send(HttpRequest{
      .method = "POST", .url = url, .headers = std::move(headers), .body = form_encode(fields)});
}

HttpClient http_client() {
  global_init();
  return HttpClient();
}

std::string url_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

std::string form_encode(const HeaderList& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    out += url_encode(key) + "=" + url_encode(value);
  }
  return out;
}

}  // namespace brisvale
