#include "core/service_urls.h"

#include <arpa/inet.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace brisvale {

ServiceUrls ServiceUrls::defaults() {
  return ServiceUrls{
      .chart = "https://query1.finance.yahoo.com",
      .search = "https://query2.finance.yahoo.com",
      .fx = "https://api.frankfurter.app",
      .nav = "https://api.mfapi.in",
      .amfi_portal = "https://portal.amfiindia.com",
      .amfi_www = "https://www.amfiindia.com",
      .nse = "https://nsearchives.nseindia.com",
      .google_auth = "https://accounts.google.com",
      .google_token = "https://oauth2.googleapis.com",
      .drive = "https://www.googleapis.com",
      .drive_upload = "https://www.googleapis.com",
  };
}

namespace {

std::string host_of(const std::string& url, std::size_t after_scheme) {
  std::string rest = url.substr(after_scheme);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

}  // namespace

bool is_loopback_url(const std::string& url) {
  std::size_t start;
  if (url.rfind("http://", 0) == 0) {
    start = 7;
  } else if (url.rfind("https://", 0) == 0) {
    start = 8;
  } else {
    return false;
  }
  const std::string host = host_of(url, start);
  in_addr v4{};
  const bool loopback_v4 =
      inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
  return host == "localhost" || host == "[::1]" || loopback_v4;
}

ServiceUrls ServiceUrls::from_environment(
    const std::function<std::optional<std::string>(const char*)>& getenv) {
  ServiceUrls urls = defaults();
  const std::vector<std::pair<const char*, std::string*>> fields = {
      {"BRISVALE_CHART_URL", &urls.chart},
      {"BRISVALE_SEARCH_URL", &urls.search},
      {"BRISVALE_FX_URL", &urls.fx},
      {"BRISVALE_NAV_URL", &urls.nav},
      {"BRISVALE_AMFI_PORTAL_URL", &urls.amfi_portal},
      {"BRISVALE_AMFI_WWW_URL", &urls.amfi_www},
      {"BRISVALE_NSE_URL", &urls.nse},
      {"BRISVALE_GOOGLE_AUTH_URL", &urls.google_auth},
      {"BRISVALE_GOOGLE_TOKEN_URL", &urls.google_token},
      {"BRISVALE_DRIVE_URL", &urls.drive},
      {"BRISVALE_DRIVE_UPLOAD_URL", &urls.drive_upload},
  };
  for (const auto& [name, field] : fields) {
    auto value = getenv(name);
    if (!value || value->empty()) continue;
    std::string url = *value;
    while (!url.empty() && url.back() == '/') url.pop_back();
    const bool https = url.rfind("https://", 0) == 0 && url.size() > 8;
    const bool loopback_http = url.rfind("http://", 0) == 0 && is_loopback_url(url);
    if (!https && !loopback_http) {
      throw std::runtime_error(std::string(name) +
                               " must be an https URL (plain http only for a loopback host)");
    }
    *field = url;
  }
  return urls;
}

}  // namespace brisvale
