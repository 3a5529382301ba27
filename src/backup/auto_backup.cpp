#include "backup/auto_backup.h"

#include <thread>

#include "backup/cloud_backup.h"
#include "backup/cloud_time.h"
#include "backup/commands.h"
#include "backup/drive_status.h"
#include "backup/time_text.h"

namespace brisvale::backup {

namespace {

constexpr std::chrono::seconds kPause{60};
constexpr std::int64_t kQuietPeriod = 120;
constexpr std::int64_t kMinimumSpacing = 600;

}  // namespace

bool auto_backup_due(AppState& state) {
  if (state.restoring.load()) return false;
  BackupState counters;
  try {
    counters = read_backup_state(state);
  } catch (const CommandError&) {
    return false;
  }
  const DriveStatus status = drive_status_snapshot(state);
  const DriveRunState run =
      state.drive.try_with([](DriveRunState& drive) { return drive; }).value_or(DriveRunState{});
  std::optional<std::int64_t> last_success = run.last_ok;
  if (!last_success && status.last_ok_at) last_success = parse_rfc3339(*status.last_ok_at);
  const std::int64_t now = unix_now();
  return status.connected && status.auto_backup && !run.busy &&
         counters.seq > counters.backed_up_seq &&
         (!counters.changed_at || now - *counters.changed_at >= kQuietPeriod) &&
         (!last_success || now - *last_success >= kMinimumSpacing) && now >= run.next_attempt_at;
}

void auto_backup_turn(Context& ctx) {
  if (!auto_backup_due(ctx.state)) return;
  try {
    run_drive_backup(ctx, CancelToken{});
  } catch (const std::exception&) {
    // The run has recorded its outcome; the status shows it.
  }
}

void start_auto_backup_loop(Context& ctx) {
  ctx.runtime.spawn([context = ctx]() mutable {
    constexpr auto kSlice = std::chrono::milliseconds(250);
    for (;;) {
      // The pause, in slices, so that the loop ends with the program.
      for (auto waited = std::chrono::milliseconds(0); waited < kPause; waited += kSlice) {
        if (context.runtime.stopping()) return;
        std::this_thread::sleep_for(kSlice);
      }
      try {
        auto_backup_turn(context);
      } catch (...) {
        // Nothing but the end of the program ends the loop.
      }
    }
  });
}

}  // namespace brisvale::backup
