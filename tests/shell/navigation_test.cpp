#include "shell/navigation.h"

#include <gtest/gtest.h>

#include <vector>

namespace brisvale::shell {
namespace {

constexpr const char* kRoot = "brisvale://app/";
using V = NavigationVerdict;

TEST(Navigation, KeepsThePageHomeAndSendsUserLinksOutside) {
  struct Case {
    NavigationRequest request;
    V verdict;
  };
  const std::vector<Case> cases = {
      {{.uri = "brisvale://app/index.html"}, V::kAllow},
      {{.uri = "brisvale://app/index.html#/settings", .link_click = true}, V::kAllow},
      {{.uri = "brisvale://other/index.html"}, V::kCancel},
      {{.uri = "brisvale://app/index.html", .new_window = true, .link_click = true}, V::kCancel},
      {{.uri = "https://example.com/", .new_window = true, .link_click = true}, V::kOpenOutside},
      {{.uri = "HTTP://example.com/", .new_window = true, .link_click = true}, V::kOpenOutside},
      {{.uri = "https://example.com/", .link_click = true, .ctrl_or_shift = true}, V::kOpenOutside},
      {{.uri = "mailto:family@example.com", .new_window = true, .link_click = true},
       V::kOpenOutside},
      {{.uri = "tel:+911234567890", .link_click = true, .ctrl_or_shift = true}, V::kOpenOutside},
      // A plain click, a script's window.open and other schemes never leave the view.
      {{.uri = "https://example.com/", .link_click = true}, V::kCancel},
      {{.uri = "https://example.com/", .new_window = true}, V::kCancel},
      {{.uri = "https://example.com/"}, V::kCancel},
      {{.uri = "file:///etc/passwd", .new_window = true, .link_click = true}, V::kCancel},
      {{.uri = "javascript:alert(1)", .new_window = true, .link_click = true}, V::kCancel},
      {{.uri = "ftp://example.com/", .link_click = true, .ctrl_or_shift = true}, V::kCancel},
      {{.uri = "about:blank"}, V::kCancel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_navigation(c.request, kRoot), c.verdict) << c.request.uri;
  }
}

}  // namespace
}  // namespace brisvale::shell
