#include "backup/drive_status.h"

#include <map>
#include <mutex>

#include "backup/commands.h"
#include "backup/google_access.h"
#include "ledger/settings.h"
#include "core/statement.h"

namespace brisvale::backup {

BackupState read_backup_state(AppState& state) {
  return state.with_db([](const ledger::Connection& db) {
    ledger::Statement stmt = ledger::prepare(
        db.get(), "SELECT seq, backed_up_seq, changed_at FROM backup_state WHERE id = 1");
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) {
      throw CommandError(rc == SQLITE_DONE ? "no backup_state row"
                                           : ledger::error_text(db.get(), rc));
    }
    auto integer = [&](int col) {
      if (sqlite3_column_type(stmt.get(), col) != SQLITE_INTEGER) {
        throw CommandError("backup_state holds a value that is not a number");
      }
      return sqlite3_column_int64(stmt.get(), col);
    };
    BackupState out{integer(0), integer(1), std::nullopt};
    if (sqlite3_column_type(stmt.get(), 2) != SQLITE_NULL) out.changed_at = integer(2);
    return out;
  });
}

DriveStatus drive_status_snapshot(AppState& state) {
  DriveStatus status;
  status.built_in = has_built_in_client();
  std::optional<std::string> memory_account;
  state.drive.try_with([&](DriveRunState& drive) {
    status.busy = drive.busy;
    status.last_error = drive.last_error;
    memory_account = drive.account;
    return true;
  });
  std::optional<std::string> auto_setting, stored_account;
  try {
    state.with_db([&](const ledger::Connection& db) {
      auto_setting = ledger::get_setting(db, "gdrive_auto");
      stored_account = ledger::get_setting(db, "gdrive_account");
      status.last_ok_at = ledger::get_setting(db, "last_drive_backup_at");
    });
  } catch (const CommandError&) {
  }
  try {
    const BackupState counters = read_backup_state(state);
    status.pending = counters.seq > counters.backed_up_seq;
  } catch (const CommandError&) {
  }
  status.connected = load_refresh_token(state).has_value();
  status.auto_backup = auto_setting != "0";
  // A cleared account is stored as the empty text.
  if (stored_account && stored_account->empty()) stored_account.reset();
  status.account = memory_account ? memory_account : stored_account;
  return status;
}

Json to_json(const DriveStatus& s) {
  auto text = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  return Json{{"connected", s.connected},
              {"built_in", s.built_in},
              {"account", text(s.account)},
              {"auto", s.auto_backup},
              {"busy", s.busy},
              {"last_ok_at", text(s.last_ok_at)},
              {"last_error", text(s.last_error)},
              {"pending", s.pending}};
}

namespace {

// The last answer per state, for when the ledger is busy for longer than the page should wait.
std::mutex last_answers_mutex;
std::map<const AppState*, Json> last_answers;

}  // namespace

// Answered from a command task, never on the window's thread: the application asks for it as
// it opens, while the ledger's first read holds the database. The snapshot runs on the
// blocking pool, and when the ledger is held longer than a moment (an archive being written,
// a long transaction) the previous answer stands in rather than keeping the status line waiting.
Json drive_status(Context& ctx, const Args&) {
  AppState* state = &ctx.state;
  auto fresh = ctx.runtime.race<Json>(
      [state](const CancelToken&) {
        Json answer = to_json(drive_status_snapshot(*state));
        std::lock_guard lock(last_answers_mutex);
        last_answers[state] = answer;
        return answer;
      },
      std::chrono::milliseconds(150));
  if (fresh) return *fresh;
  std::lock_guard lock(last_answers_mutex);
  if (auto it = last_answers.find(state); it != last_answers.end()) return it->second;
  DriveStatus fallback;
  fallback.built_in = has_built_in_client();
  state->drive.try_with([&](DriveRunState& drive) {
    fallback.busy = drive.busy;
    fallback.last_error = drive.last_error;
    fallback.account = drive.account;
    return true;
  });
  return to_json(fallback);
}

}  // namespace brisvale::backup
