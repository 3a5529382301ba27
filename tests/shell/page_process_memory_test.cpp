#include "shell/page_process_memory.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisvale::shell {
namespace {

constexpr const char* kOurs =
    "glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072";

TEST(PageProcessMemory, AddsOnlyWhatTheEnvironmentDoesNotSet) {
  struct Case {
    std::optional<std::string> given;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, kOurs},
      {"", kOurs},
      {"glibc.malloc.arena_max=2", std::string("glibc.malloc.arena_max=2:") + kOurs},
      // A threshold the person set stays theirs.
      {"glibc.malloc.mmap_threshold=65536",
       "glibc.malloc.mmap_threshold=65536:glibc.malloc.trim_threshold=131072"},
      {"glibc.malloc.trim_threshold=0:glibc.malloc.mmap_threshold=1048576",
       "glibc.malloc.trim_threshold=0:glibc.malloc.mmap_threshold=1048576"},
      // A longer name that starts like ours is another setting.
      {"glibc.malloc.mmap_threshold_x=1",
       std::string("glibc.malloc.mmap_threshold_x=1:") + kOurs},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_process_tunables(c.given), c.expected) << c.given.value_or("(unset)");
  }
}

// The value GLIBC_TUNABLES has in the environment a launch context hands a program it opens.
std::optional<std::string> opened_with(GAppLaunchContext* context) {
  gchar** env = g_app_launch_context_get_environment(context);
  const gchar* value = g_environ_getenv(env, "GLIBC_TUNABLES");
  std::optional<std::string> out = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  g_strfreev(env);
  return out;
}

TEST(PageProcessMemory, ProgramsOpenedForThePersonStartWithTheirOwnEnvironment) {
  const char* before = g_getenv("GLIBC_TUNABLES");
  const std::optional<std::string> saved =
      before != nullptr ? std::optional<std::string>(before) : std::nullopt;
  for (const std::optional<std::string>& given :
       {std::optional<std::string>(), std::optional<std::string>("glibc.malloc.arena_max=2")}) {
    if (given) {
      g_setenv("GLIBC_TUNABLES", given->c_str(), TRUE);
    } else {
      g_unsetenv("GLIBC_TUNABLES");
    }
    set_page_process_memory();
    EXPECT_EQ(g_getenv("GLIBC_TUNABLES"), page_process_tunables(given));
    GAppLaunchContext* context = outside_launch_context();
    EXPECT_EQ(opened_with(context), given);
    g_object_unref(context);
  }
  if (saved) {
    g_setenv("GLIBC_TUNABLES", saved->c_str(), TRUE);
  } else {
    g_unsetenv("GLIBC_TUNABLES");
  }
}

}  // namespace
}  // namespace brisvale::shell
