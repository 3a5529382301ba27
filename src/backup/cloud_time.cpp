#include "backup/cloud_time.h"

#include <mutex>
#include <thread>

namespace brisvale::backup {

namespace {

std::mutex clock_mutex;
std::optional<CloudClock> test_clock;

std::optional<CloudClock> current() {
  std::lock_guard lock(clock_mutex);
  return test_clock;
}

}  // namespace

std::int64_t unix_now() {
  if (auto clock = current(); clock && clock->now) return clock->now();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void cloud_sleep(std::chrono::milliseconds pause) {
  if (auto clock = current(); clock && clock->sleep) return clock->sleep(pause);
  std::this_thread::sleep_for(pause);
}

void override_cloud_clock_for_tests(std::optional<CloudClock> clock) {
  std::lock_guard lock(clock_mutex);
  test_clock = std::move(clock);
}

}  // namespace brisvale::backup
