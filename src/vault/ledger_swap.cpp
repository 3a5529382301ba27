#include "vault/ledger_swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/command_error.h"
#include "crypto/random.h"
#include "core/json.h"
#include "core/file_io.h"
#include "vault/ledger_files.h"

namespace fs = std::filesystem;

namespace brisvale::vault {
namespace {

// What leaves the data directory, in order. The rollback journal goes first and comes back
// with its database: left behind, it would be replayed onto the next ledger's file.
constexpr std::array<std::string_view, 4> kOutgoing{"brisvale.db-journal", "brisvale.db",
                                                    "brisvale.json", "docs"};
// What a staging folder brings in, in order.
constexpr std::array<std::string_view, 3> kIncoming{"brisvale.db", "brisvale.json", "docs"};

std::mutex hook_mutex;
MoveStep& move_hook() {
  static MoveStep hook;
  return hook;
}

struct Plan {
  fs::path data_dir;
  fs::path aside;
  std::optional<fs::path> staging;
  std::vector<std::string> had;  // outgoing items present when the swap began

  bool had_item(std::string_view item) const {
    for (const auto& h : had) {
      if (h == item) return true;
    }
    return false;
  }
  fs::path record() const { return data_dir / kSwapRecordName; }
};

// Folders are recorded by their name under `backups`: a record can only ever move the
// ledger between the data directory and its own set-aside folders.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void write_record(const Plan& plan) {
  Json record = Json::object();
  record["aside"] = plan.aside.filename().string();
  record["staging"] = plan.staging ? Json(plan.staging->filename().string()) : Json(nullptr);
  record["had"] = plan.had;
  const std::string text = record.dump();
  replace_file_durably(plan.record(), {reinterpret_cast<const std::uint8_t*>(text.data()),
                                       text.size()});
}

// Everything the record describes is on the disk by now; should its removal not be, the next
// start finds the swap already done and only removes it again.
void remove_record(const Plan& plan) {
  ::unlink(plan.record().c_str());
  try {
    flush_path(plan.data_dir);
  } catch (const CommandError&) {
  }
}

std::optional<Plan> read_record(const fs::path& data_dir) {
  std::ifstream in(data_dir / kSwapRecordName, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const Json record = Json::parse(text.str());  // throws on a damaged record
  Plan plan;
  plan.data_dir = data_dir;
  const auto aside = record.at("aside").get<std::string>();
  if (!plain_name(aside)) throw std::runtime_error("a folder name in it is not plain");
  plan.aside = data_dir / "backups" / aside;
  if (!record.at("staging").is_null()) {
    const auto staging = record.at("staging").get<std::string>();
    if (!plain_name(staging)) throw std::runtime_error("a folder name in it is not plain");
    plan.staging = data_dir / "backups" / staging;
  }
  for (const auto& item : record.at("had")) {
    const auto name = item.get<std::string>();
    for (auto known : kOutgoing) {
      if (name == known) plan.had.push_back(name);
    }
  }
  return plan;
}

// In the data directory, an incoming item counts as already moved in when the previous
// ledger's item of that name is safely aside (or there was none).
bool moved_in(const Plan& plan, std::string_view item) {
  return path_present(plan.data_dir / item) &&
         (!plan.had_item(item) || path_present(plan.aside / item));
}

// Every part of the incoming ledger is either still staged or already in place.
bool incoming_complete(const Plan& plan) {
  if (!plan.staging) return true;
  for (auto item : kIncoming) {
    if (!path_present(*plan.staging / item) && !moved_in(plan, item)) return false;
  }
  return true;
}

// Resuming, it is idempotent: safe to run again over a swap it has partly done. The first
// run moves every item and fails on one already at its target.
void roll_forward(const Plan& plan, const MoveStep& move, bool resuming) {
  for (auto item : kOutgoing) {
    // Nothing has moved in while any of the previous ledger is still here, so what is at
    // the name is the previous ledger's.
    if (plan.had_item(item) && !(resuming && path_present(plan.aside / item)) &&
        path_present(plan.data_dir / item)) {
      move(plan.data_dir / item, plan.aside / item);
    }
  }
  if (!plan.staging) return;
  for (auto item : kIncoming) {
    if (path_present(*plan.staging / item)) move(*plan.staging / item, plan.data_dir / item);
  }
}

// Idempotent as well; the incoming items go back to staging, the previous ledger returns.
void roll_back(const Plan& plan) {
  if (plan.staging) {
    for (auto item : kIncoming) {
      if (!path_present(*plan.staging / item) && moved_in(plan, item)) {
        durable_move(plan.data_dir / item, *plan.staging / item);
      }
    }
  }
  for (auto item : kOutgoing) {
    if (path_present(plan.aside / item) && !path_present(plan.data_dir / item)) {
      durable_move(plan.aside / item, plan.data_dir / item);
    }
  }
  std::error_code ec;
  fs::remove(plan.aside, ec);  // only when it is empty again
}

// Which operation a record belongs to: only a restore brings a ledger in; a reset's folder
// is named for it.
std::string operation_of(const Plan& plan) {
  if (plan.staging) return "restore";
  return plan.aside.filename().string().starts_with("pre-reset") ? "reset" : "start_over";
}

// Names this run of the program in the notices it writes: the page of the run that finished a
// swap hears of it in the command's answer, so only another run's notice is news.
const std::string& this_run() {
  static const std::string run = crypto::uuid_v4();
  return run;
}

// `answered`: this run finished the swap in a command whose answer its own page receives.
void write_notice(const Plan& plan, bool finished, bool answered) {
  Json notice = Json::object();
  if (answered) notice["run"] = this_run();
  notice["op"] = operation_of(plan);
  notice["finished"] = finished;
  notice["at"] = static_cast<std::int64_t>(std::time(nullptr));
  // Put back, or nothing was there to set aside: no folder holds a previous ledger.
  notice["aside"] = finished && !plan.had.empty() ? Json(plan.aside.filename().string())
                                                  : Json(nullptr);
  const std::string text = notice.dump();
  replace_file_durably(plan.data_dir / kSwapNoticeName,
                       {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The folders set_aside_dir makes.
bool is_set_aside_name(const std::string& name) {
  return name.starts_with("pre-restore-") || name.starts_with("pre-reset-") ||
         name.starts_with("locked-ledger-");
}

bool older_than(const fs::path& path, fs::file_time_type before) {
  std::error_code ec;
  const auto when = fs::last_write_time(path, ec);
  return !ec && when < before;
}

void write_marker(const fs::path& data_dir) {
  // Tells the start-up step never to bring the former product's data back.
  std::ofstream marker(data_dir / kFormerDataMarker, std::ios::trunc);
}

}  // namespace

void remove_if_empty(const fs::path& folder) {
  std::error_code ec;
  if (fs::remove(folder, ec) && !ec) {  // refused unless it is empty
    try {
      flush_path(folder.parent_path());
    } catch (const CommandError&) {
    }
  }
}

void set_move_step_for_tests(MoveStep step) {
  std::lock_guard lock(hook_mutex);
  move_hook() = std::move(step);
}

void swap_ledger(AppState& state, const fs::path& aside, const std::optional<fs::path>& staging,
                 const MoveStep& move) {
  MoveStep step = move;
  if (!step) {
    std::lock_guard lock(hook_mutex);
    step = move_hook() ? move_hook() : MoveStep(durable_move);
  }
  lock_vault(state);
  clear_swap_notice(state.data_dir);  // about an earlier swap; this one speaks for itself
  Plan plan{state.data_dir, aside, staging, {}};
  for (auto item : kOutgoing) {
    if (path_present(plan.data_dir / item)) plan.had.emplace_back(item);
  }
  write_record(plan);
  try {
    roll_forward(plan, step, false);
  } catch (...) {
    try {
      roll_back(plan);
      remove_record(plan);
    } catch (...) {
      // The record stays: the next start finishes putting the previous ledger back.
    }
    throw;
  }
  write_marker(plan.data_dir);
  // Before the record goes: should the program end before its window hears the answer, the
  // next start still tells the person which ledger is here now.
  try {
    write_notice(plan, true, true);
  } catch (const std::exception&) {
    // The swap is done; only the telling of it after a crash is lost.
  }
  remove_record(plan);
  // Nothing was there to set aside: an empty folder would only suggest there had been.
  if (plan.had.empty()) remove_if_empty(plan.aside);
}

std::optional<std::string> finish_interrupted_swap(const fs::path& data_dir) {
  std::optional<Plan> plan;
  try {
    plan = read_record(data_dir);
  } catch (const std::exception& e) {
    return std::string("Couldn't read the record of an interrupted ledger move: ") + e.what();
  }
  if (!plan) return std::nullopt;
  try {
    const bool finish = incoming_complete(*plan);
    if (finish) {
      roll_forward(*plan, durable_move, true);
      write_marker(data_dir);
    } else {
      roll_back(*plan);
    }
    if (plan->staging) {
      std::error_code ec;
      fs::remove_all(*plan->staging, ec);
    }
    // Before the record goes: a crash in between repeats the (idempotent) finish and the notice.
    write_notice(*plan, finish, false);
    remove_record(*plan);
  } catch (const std::exception& e) {
    return std::string("Couldn't finish an interrupted ledger move: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace brisvale::vault

namespace brisvale::vault {

Json read_swap_notice(const fs::path& data_dir, NoticeOf of) {
  std::ifstream in(data_dir / kSwapNoticeName, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  try {
    const Json notice = Json::parse(text.str());
    const auto op = notice.at("op").get<std::string>();
    if (op != "restore" && op != "reset" && op != "start_over") return nullptr;
    if (of == NoticeOf::kEarlierRun && notice.value("run", std::string()) == this_run()) {
      return nullptr;
    }
    Json aside = nullptr;
    if (!notice.at("aside").is_null()) {
      const auto name = notice.at("aside").get<std::string>();
      if (!plain_name(name)) return nullptr;
      // u8string keeps the bytes; invalid UTF-8 is replaced when the reply is serialised.
      const auto path = (data_dir / "backups" / name).u8string();
      aside = std::string(path.begin(), path.end());
    }
    return Json{{"op", op},
                {"finished", notice.at("finished").get<bool>()},
                {"at", notice.at("at").get<std::int64_t>()},
                {"aside", aside}};
  } catch (const Json::exception&) {
    return nullptr;
  }
}

void clear_swap_notice(const fs::path& data_dir) {
  if (::unlink((data_dir / kSwapNoticeName).c_str()) == 0) {
    try {
      flush_path(data_dir);
    } catch (const CommandError&) {
      // At worst the notice is shown once more.
    }
  }
}

void remove_swap_litter(const fs::path& data_dir, fs::file_time_type before) {
  for (const char* name : {kSwapRecordName, kSwapNoticeName, "brisvale.json"}) {
    const fs::path tmp = data_dir / (std::string(name) + ".tmp");
    std::error_code ec;
    if (older_than(tmp, before)) fs::remove(tmp, ec);
  }

  // A staging folder is still needed only by a swap record that names it.
  std::optional<std::string> live;
  std::optional<std::string> record_aside;
  if (path_present(data_dir / kSwapRecordName)) {
    try {
      const auto plan = read_record(data_dir);
      if (plan) record_aside = plan->aside.filename().string();
      if (plan && plan->staging) live = plan->staging->filename().string();
    } catch (const std::exception&) {
      return;  // unreadable: which folder it needs is unknown, so every one stays
    }
  }
  std::error_code ec;
  fs::directory_iterator backups(data_dir / "backups", ec);
  for (; !ec && backups != fs::directory_iterator(); backups.increment(ec)) {
    const fs::path& path = backups->path();
    const std::string name = path.filename().string();
    std::error_code kind_ec;
    if (is_set_aside_name(name) && backups->is_directory(kind_ec) && !backups->is_symlink(kind_ec) &&
        !(record_aside && name == *record_aside)) {
      // A reset cut short while it wrote its safety archive; the ledger never left.
      std::error_code part_ec;
      fs::remove(path / "brisvale-backup-before-reset.zip.part", part_ec);
      remove_if_empty(path);
      continue;
    }
    if (!name.starts_with("staging-") || (live && name == *live) ||
        !backups->is_directory(kind_ec) || backups->is_symlink(kind_ec) ||
        !older_than(path, before)) {
      continue;
    }
    std::error_code remove_ec;
    fs::remove_all(path, remove_ec);
  }
}

}  // namespace brisvale::vault
