#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace brisvale::backup {

// The clock and the pauses of the cloud side (retry waits, the automatic loop's minute).
// Tests replace them so that nothing waits minutes; the program never does.
struct CloudClock {
  std::function<std::int64_t()> now;                     // Unix seconds, UTC
  std::function<void(std::chrono::milliseconds)> sleep;  // blocks the calling thread
};

std::int64_t unix_now();
void cloud_sleep(std::chrono::milliseconds pause);

// For test programs only; nullopt restores the real clock.
void override_cloud_clock_for_tests(std::optional<CloudClock> clock);

}  // namespace brisvale::backup
