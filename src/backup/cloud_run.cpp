#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <system_error>

#include "backup/cloud_backup.h"
#include "backup/cloud_time.h"
#include "backup/cloud_upload.h"
#include "backup/commands.h"
#include "backup/drive_status.h"
#include "backup/google_access.h"

namespace brisvale::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kRetryDelays[] = {120, 300, 900, 3600};
constexpr const char* kAlreadyRunning = "A backup is already running";

std::string archive_name() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  return std::string("brisvale-backup-") + stamp + ".zip";
}

// Archives an earlier run could not remove (a crash, an abandoned run) are not left to pile up.
void remove_stale_archives(const fs::path& staging) {
  std::error_code ec;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with("brisvale-backup-")) fs::remove(it->path(), ec);
  }
}

// The upload, run on a thread of its own so that a caller who stops waiting (locking gives a
// run 20 s) can let go at once; the abandoned upload stops at its next step.
struct UploadJob {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::optional<std::string> result;
  std::string error;
  std::atomic<bool> abandoned{false};
};

}  // namespace

std::string run_drive_backup(Context& ctx, const CancelToken& cancel) {
  AppState& state = ctx.state;
  state.drive.with([](DriveRunState& drive) {
    if (drive.busy) throw CommandError(kAlreadyRunning);
    drive.busy = true;
  });

  const fs::path staging = state.data_dir / "backups" / "staging";
  remove_stale_archives(staging);
  const std::string name = archive_name();
  const fs::path path = staging / name;

  auto job = std::make_shared<UploadJob>();
  // The job keeps its own copy of the context: the caller's may be gone when it ends.
  ctx.runtime.spawn([job, context = ctx, path, name]() mutable {
    std::optional<std::string> result;
    std::string error;
    try {
      result = upload_backup(context, path, name, job->abandoned);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "The backup failed";
    }
    std::error_code ec;
    fs::remove(path, ec);
    std::lock_guard lock(job->mutex);
    job->result = std::move(result);
    job->error = std::move(error);
    job->done = true;
    job->done_cv.notify_all();
  });

  std::unique_lock lock(job->mutex);
  while (!job->done) {
    if (cancel.cancelled()) {
      job->abandoned = true;
      lock.unlock();
      state.drive.try_with([](DriveRunState& drive) {
        drive.busy = false;
        return true;
      });
      throw CommandError("The backup was stopped");
    }
    job->done_cv.wait_for(lock, std::chrono::milliseconds(100));
  }
  const std::optional<std::string> result = job->result;
  const std::string error = job->error;
  lock.unlock();

  state.drive.try_with([&](DriveRunState& drive) {
    drive.busy = false;
    const std::int64_t now = unix_now();
    if (result) {
      drive.last_ok = now;
      drive.last_error.reset();
      drive.failures = 0;
      drive.next_attempt_at = 0;
    } else {
      drive.failures += 1;
      const std::size_t index = std::min<std::size_t>(drive.failures, std::size(kRetryDelays)) - 1;
      drive.next_attempt_at = now + kRetryDelays[index];
      drive.last_error = error;
    }
    return true;
  });
  if (!result) throw CommandError(error);
  return *result;
}

bool backup_due_on_lock(Context& ctx) {
  try {
    const BackupState counters = read_backup_state(ctx.state);
    if (counters.seq <= counters.backed_up_seq) return false;
  } catch (const CommandError&) {
    return false;
  }
  const DriveStatus status = drive_status_snapshot(ctx.state);
  return status.auto_backup && status.connected;
}

Json drive_backup(Context& ctx, const Args&) { return Json(run_drive_backup(ctx, CancelToken{})); }

}  // namespace brisvale::backup
