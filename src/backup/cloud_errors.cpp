#include "backup/cloud_errors.h"

#include <cstdio>
#include <regex>

#include "core/json.h"
#include "core/utf8.h"

namespace brisvale::backup {

namespace {

constexpr std::size_t kSnippetChars = 2000;

bool contains(const std::string& body, const char* text) {
  return body.find(text) != std::string::npos;
}

// The first n characters (not bytes) of UTF-8 text.
std::string first_chars(const std::string& text, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == n) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

const Json* member(const Json& object, const char* key, bool (Json::*kind)() const noexcept) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || !((*it).*kind)()) return nullptr;
  return &*it;
}

}  // namespace

std::string redact(std::string text, const std::vector<std::string_view>& secrets) {
  for (auto secret : secrets) {
    if (secret.size() < 4) continue;
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
      text.replace(at, secret.size(), "[redacted]");
    }
  }
  static const std::regex json_secret(
      R"re("(access_token|refresh_token|id_token|client_secret|code|code_verifier)"\s*:\s*"[^"]*")re");
  static const std::regex form_secret(
      R"re(\b(access_token|refresh_token|id_token|client_secret|code|code_verifier)=[^&\s"]*)re");
  text = std::regex_replace(text, json_secret, R"("$1":"[redacted]")");
  return std::regex_replace(text, form_secret, "$1=[redacted]");
}

std::string network_error_message(const HttpError& failure, const std::string& url) {
  const std::string text = failure.what();
  switch (failure.kind()) {
    case HttpError::Kind::kConnect:
    case HttpError::Kind::kTimeout:
    case HttpError::Kind::kOther:  // TLS and other failures before the reply head
      return kOffline;
    case HttpError::Kind::kRedirect:
      return "Couldn't reach Google: error following redirect for url (" + url + ")";
    case HttpError::Kind::kBody:
      if (text.find("timed out") != std::string::npos) return kOffline;
      return "Couldn't reach Google: request or response body error for url (" + url + ")";
  }
  return kOffline;
}

std::string google_error_message(long status, const std::string& raw_body,
                                 const std::vector<std::string_view>& secrets) {
  const std::string body = to_valid_utf8(raw_body);
  std::fprintf(stderr, "Google Drive answered %ld: %s\n", status,
               redact(first_chars(body, kSnippetChars), secrets).c_str());

  const Json reply = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  const Json* error_object = member(reply, "error", &Json::is_object);
  std::string code, message;
  if (error_object != nullptr) {
    if (const Json* errors = member(*error_object, "errors", &Json::is_array);
        errors != nullptr && !errors->empty()) {
      if (const Json* reason = member((*errors)[0], "reason", &Json::is_string)) {
        code = reason->get<std::string>();
      }
    }
    if (code.empty()) {
      if (const Json* s = member(*error_object, "status", &Json::is_string)) {
        code = s->get<std::string>();
      }
    }
    if (const Json* m = member(*error_object, "message", &Json::is_string)) {
      message = m->get<std::string>();
    }
  } else if (const Json* e = member(reply, "error", &Json::is_string)) {
    code = e->get<std::string>();
  }
  if (message.empty()) {
    if (const Json* d = member(reply, "error_description", &Json::is_string)) {
      message = d->get<std::string>();
    }
  }

  if (code == "SERVICE_DISABLED" || code == "accessNotConfigured" ||
      contains(body, "has not been used in project")) {
    return "The Google Drive API isn't turned on for this app's Google Cloud project. Enable it "
           "(APIs & Services \u2192 Library \u2192 Google Drive API), wait a few minutes, then "
           "try again.";
  }
  if ((code == "PERMISSION_DENIED" && contains(body, "scope")) ||
      code == "insufficientPermissions" || contains(body, "ACCESS_TOKEN_SCOPE_INSUFFICIENT")) {
    return "Google didn't give Brisvale access to its app folder. Disconnect, connect again, and "
           "tick the box to allow access.";
  }
  if (contains(body, "invalid_grant")) return kAccessRemoved;
  if (contains(body, "storageQuotaExceeded")) {
    return "Your Google Drive is full. Free up space and the backup runs again.";
  }
  if (status == 401) return "Google access expired. Connect Google Drive again.";
  if (status == 429 || status >= 500 || contains(body, "rateLimitExceeded")) {
    return "Google Drive is busy. The backup tries again shortly.";
  }
  if (contains(body, "access_denied")) return "Sign-in was cancelled";
  const std::string s = std::to_string(status);
  if (!message.empty()) return "Google Drive error (" + s + "): " + redact(message, secrets);
  if (!code.empty()) return "Google Drive error (" + s + ", " + redact(code, secrets) + ")";
  return "Google Drive error (" + s + ")";
}

}  // namespace brisvale::backup
