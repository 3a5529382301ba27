#include "providers/fetch.h"

#include "core/utf8.h"

#include <map>

#include "core/command_error.h"

namespace brisvale::providers {

HttpClient market_client() {
  try {
    return http_client();
  } catch (const HttpError&) {
    throw CommandError("builder error");
  }
}

std::string form_urlencode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char ch : text) {
    const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '*' || ch == '-' || ch == '.' || ch == '_';
    if (keep) {
      out += static_cast<char>(ch);
    } else if (ch == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}

std::string status_text(long status) {
  static const std::map<long, const char*> kPhrases = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  auto it = kPhrases.find(status);
  return std::to_string(status) + " " +
         (it != kPhrases.end() ? it->second : "<unknown status code>");
}

std::string request_failure_text(const HttpError& error, const std::string& url) {
  switch (error.kind()) {
    case HttpError::Kind::kRedirect:
      return "error following redirect for url (" + url + ")";
    case HttpError::Kind::kBody:
      return "request or response body error for url (" + url + ")";
    default:
      return "error sending request for url (" + url + ")";
  }
}

HttpResponse get_reply(const HttpClient& client, const std::string& url) {
  try {
    return client.get(url);
  } catch (const HttpError& error) {
    throw CommandError(request_failure_text(error, url));
  }
}

Json get_json(const HttpClient& client, const std::string& url) {
  HttpResponse reply = get_reply(client, url);
  Json parsed = Json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) throw CommandError("error decoding response body");
  return parsed;
}


}  // namespace brisvale::providers
