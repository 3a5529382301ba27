#include "shell/navigation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace brisvale::shell {
namespace {

bool has_outside_scheme(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes = {
      "http:", "https:", "mailto:", "tel:"};
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(uri.substr(0, colon + 1));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kSchemes.begin(), kSchemes.end(), scheme) != kSchemes.end();
}

}  // namespace

NavigationVerdict decide_navigation(const NavigationRequest& request, std::string_view page_root) {
  if (!request.new_window && request.uri.starts_with(page_root)) return NavigationVerdict::kAllow;
  if (request.link_click && (request.new_window || request.ctrl_or_shift) &&
      has_outside_scheme(request.uri)) {
    return NavigationVerdict::kOpenOutside;
  }
  return NavigationVerdict::kCancel;
}

}  // namespace brisvale::shell
