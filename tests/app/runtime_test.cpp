#include "core/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

#include "state/app_state.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, WaitingTasksNeverStarveOthers) {
  // Far more tasks than cores, each waiting until all have started: only a pool that grows
  // when every thread is busy lets this finish.
  Runtime runtime;
  constexpr int kTasks = 64;
  std::latch all_started(kTasks);
  std::promise<void> done;
  std::atomic<int> finished{0};
  for (int i = 0; i < kTasks; ++i) {
    runtime.spawn([&] {
      all_started.arrive_and_wait();
      if (++finished == kTasks) done.set_value();
    });
  }
  EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
}

TEST(Runtime, BlockingFailuresComeBackAsCommandText) {
  Runtime runtime;
  EXPECT_EQ(runtime.run_blocking([] { return 7; }), 7);
  try {
    runtime.run_blocking([]() -> int { throw std::runtime_error("disk full"); });
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
}

TEST(Runtime, RaceGivesUpAtItsLimitAndCancelsTheLoser) {
  Runtime runtime;
  std::promise<bool> saw_cancel;
  auto result = runtime.race<int>(
      [&](const CancelToken& token) {
        while (!token.cancelled()) std::this_thread::sleep_for(1ms);
        saw_cancel.set_value(true);
        return 1;
      },
      50ms);
  EXPECT_FALSE(result.has_value());
  EXPECT_TRUE(saw_cancel.get_future().get());

  EXPECT_EQ(runtime.race<int>([](const CancelToken&) { return 5; }, 5s), 5);
}

TEST(AppState, UnexpectedFailuresPoisonButCommandErrorsDoNot) {
  AppState state("/nonexistent");
  EXPECT_THROW(state.drive.with([](DriveRunState&) -> int { throw CommandError("no"); }),
               CommandError);
  EXPECT_FALSE(state.drive.poisoned());
  EXPECT_THROW(state.drive.with([](DriveRunState&) -> int { throw std::logic_error("bug"); }),
               std::logic_error);
  EXPECT_TRUE(state.drive.poisoned());
  EXPECT_FALSE(state.drive.try_with([](DriveRunState& d) { return d.busy; }).has_value());
  try {
    state.drive.with([](DriveRunState& d) { return d.busy; });
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "state poisoned");
  }
}

TEST(AppState, EmptyLedgerSlotsAnswerLocked) {
  AppState state("/nonexistent");
  for (auto attempt : {+[](AppState& s) { s.with_db([](auto&) { return 0; }); },
                       +[](AppState& s) { s.key_copy(); }}) {
    try {
      attempt(state);
      FAIL();
    } catch (const CommandError& e) {
      EXPECT_STREQ(e.what(), "locked");
    }
  }
}

TEST(SecretKey, BytesAreZeroedWhenMovedOutOrReplaced) {
  std::array<std::uint8_t, 32> raw;
  raw.fill(0xAB);
  SecretKey a{std::span<const std::uint8_t, 32>(raw)};
  SecretKey b = std::move(a);
  for (auto byte : a.bytes()) EXPECT_EQ(byte, 0);
  EXPECT_EQ(b.bytes()[0], 0xAB);

  std::optional<SecretKey> slot(std::move(b));
  const std::uint8_t* held = slot->data();
  slot.reset();  // the slot's storage stays ours; its bytes must be gone
  for (int i = 0; i < 32; ++i) EXPECT_EQ(held[i], 0);
}

}  // namespace
}  // namespace brisvale
