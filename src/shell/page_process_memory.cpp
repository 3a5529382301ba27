#include "shell/page_process_memory.h"

#include <array>
#include <string_view>

namespace brisvale::shell {
namespace {

// Blocks of 128 KiB and more come from their own mapping, and the top of the heap is handed back
// once 128 KiB of it are free: glibc's own starting values, no longer raised as it runs.
constexpr std::array<std::string_view, 2> kTunables = {
    "glibc.malloc.mmap_threshold=131072",
    "glibc.malloc.trim_threshold=131072",
};

bool names(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const auto end = list.find(':');
    const std::string_view item = list.substr(0, end);
    if (item.substr(0, item.find('=')) == name) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

// What the environment held before the page's settings were added.
std::optional<std::string>& started_with() {
  static std::optional<std::string> value;
  return value;
}

}  // namespace

std::string page_process_tunables(const std::optional<std::string>& given) {
  std::string out = given.value_or("");
  for (const std::string_view tunable : kTunables) {
    if (names(out, tunable.substr(0, tunable.find('=')))) continue;
    if (!out.empty()) out += ':';
    out += tunable;
  }
  return out;
}

void set_page_process_memory() {
  const char* given = g_getenv("GLIBC_TUNABLES");
  started_with() = given != nullptr ? std::optional<std::string>(given) : std::nullopt;
  const std::string tunables = page_process_tunables(started_with());
  g_setenv("GLIBC_TUNABLES", tunables.c_str(), TRUE);
}

GAppLaunchContext* outside_launch_context() {
  GAppLaunchContext* context = g_app_launch_context_new();
  if (started_with()) {
    g_app_launch_context_setenv(context, "GLIBC_TUNABLES", started_with()->c_str());
  } else {
    g_app_launch_context_unsetenv(context, "GLIBC_TUNABLES");
  }
  return context;
}

}  // namespace brisvale::shell
