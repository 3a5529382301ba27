#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/http_client.h"

namespace brisvale::backup {

inline constexpr const char* kOffline =
    "You're offline. The backup runs again when you're back online.";
inline constexpr const char* kAccessRemoved =
    "Google access was removed. Connect Google Drive again.";

// The user's sentence for a request that got no usable reply.
std::string network_error_message(const HttpError& failure, const std::string& url);

// The user's sentence for an error reply of Google's services. Writes one diagnostic line
// with the start of the body to stderr, with token-like values and the given secrets blotted
// out, so no credential ever reaches a log.
std::string google_error_message(long status, const std::string& body,
                                 const std::vector<std::string_view>& secrets = {});

// `text` with every given secret (and every token-like JSON or form value) replaced.
std::string redact(std::string text, const std::vector<std::string_view>& secrets);

}  // namespace brisvale::backup
