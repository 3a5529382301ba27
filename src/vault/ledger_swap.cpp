#include "vault/ledger_swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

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

void flush_folder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename happened; flushing is the best we can add
  ::fsync(fd);
  ::close(fd);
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

void remove_record(const Plan& plan) {
  ::unlink(plan.record().c_str());
  flush_folder(plan.data_dir);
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

void write_marker(const fs::path& data_dir) {
  // Tells the start-up step never to bring the former product's data back.
  std::ofstream marker(data_dir / kFormerDataMarker, std::ios::trunc);
}

}  // namespace

void set_move_step_for_tests(MoveStep step) {
  std::lock_guard lock(hook_mutex);
  move_hook() = std::move(step);
}

void durable_move(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) throw_os_error(errno);
    // A file system without the flag: the target folder is ours, so checking first is enough.
    if (path_present(to)) throw_os_error(EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0) throw_os_error(errno);
  }
  flush_folder(to.parent_path());
  if (from.parent_path() != to.parent_path()) flush_folder(from.parent_path());
}

void swap_ledger(AppState& state, const fs::path& aside, const std::optional<fs::path>& staging,
                 const MoveStep& move) {
  MoveStep step = move;
  if (!step) {
    std::lock_guard lock(hook_mutex);
    step = move_hook() ? move_hook() : MoveStep(durable_move);
  }
  lock_vault(state);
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
  remove_record(plan);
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
    if (incoming_complete(*plan)) {
      roll_forward(*plan, durable_move, true);
      write_marker(data_dir);
    } else {
      roll_back(*plan);
    }
    if (plan->staging) {
      std::error_code ec;
      fs::remove_all(*plan->staging, ec);
    }
    remove_record(*plan);
  } catch (const std::exception& e) {
    return std::string("Couldn't finish an interrupted ledger move: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace brisvale::vault
