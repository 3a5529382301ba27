#include "shell/page_process_memory.h"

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

}  // namespace
}  // namespace brisvale::shell
