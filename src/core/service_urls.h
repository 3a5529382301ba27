#pragma once

#include <functional>
#include <optional>
#include <string>

namespace brisvale {

// Base URLs (scheme and host, no trailing slash) of every outside service. Each has a
// built-in https default and an environment override read once at start; an override may
// use plain http only for a loopback host.
struct ServiceUrls {
  std::string chart;         // BRISVALE_CHART_URL
  std::string search;        // BRISVALE_SEARCH_URL
  std::string fx;            // BRISVALE_FX_URL
  std::string nav;           // BRISVALE_NAV_URL
  std::string amfi_portal;   // BRISVALE_AMFI_PORTAL_URL
  std::string amfi_www;      // BRISVALE_AMFI_WWW_URL
  std::string nse;           // BRISVALE_NSE_URL
  std::string google_auth;   // BRISVALE_GOOGLE_AUTH_URL
  std::string google_token;  // BRISVALE_GOOGLE_TOKEN_URL
  std::string drive;         // BRISVALE_DRIVE_URL
  std::string drive_upload;  // BRISVALE_DRIVE_UPLOAD_URL

  static ServiceUrls defaults();
  // Reads the overrides; throws std::runtime_error naming the variable when one is refused.
  static ServiceUrls from_environment(
      const std::function<std::optional<std::string>(const char*)>& getenv);
};

// True for http(s) URLs whose host is 127.0.0.0/8, localhost or [::1].
bool is_loopback_url(const std::string& url);

}  // namespace brisvale
