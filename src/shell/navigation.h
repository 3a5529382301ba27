#pragma once

#include <string_view>

namespace brisvale::shell {

enum class NavigationVerdict {
  kAllow,        // stays in the view: our own page
  kOpenOutside,  // handed to the desktop's default application, cancelled in the view
  kCancel,
};

struct NavigationRequest {
  std::string_view uri;
  bool new_window = false;     // target "_blank" or window.open
  bool link_click = false;     // the user clicked a link with the primary button
  bool ctrl_or_shift = false;  // held during that click
};

// The page stays on its own origin (page_root, e.g. "brisvale://app/"); a link the user opens
// in a new window or with Ctrl/Shift to the web, mail or telephone goes outside; nothing else
// navigates.
NavigationVerdict decide_navigation(const NavigationRequest& request, std::string_view page_root);

}  // namespace brisvale::shell
