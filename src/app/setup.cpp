#include "app/setup.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "backup/commands.h"
#include "documents/blob_writer.h"
#include "documents/decrypted_copies.h"
#include "vault/ledger_files.h"
#include "vault/ledger_swap.h"

#ifndef BRISVALE_FORMER_APP_ID
#define BRISVALE_FORMER_APP_ID "com.tamsel.desk"
#endif

namespace fs = std::filesystem;

namespace brisvale {
namespace {


bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Moves a ledger file to its new name together with its rollback journal, which holds
// pages the database needs if a write was interrupted. Never replaces an existing file.
void move_ledger_file(const fs::path& dir, const std::string& from, const std::string& to) {
  const fs::path old_path = dir / from;
  const fs::path new_path = dir / to;
  if (!present(old_path) || present(new_path)) return;
  const fs::path old_journal = dir / (from + "-journal");
  const fs::path new_journal = dir / (to + "-journal");
  const bool journal = present(old_journal) && !present(new_journal);
  if (journal) fs::rename(old_journal, new_journal);
  try {
    fs::rename(old_path, new_path);
  } catch (...) {
    std::error_code ignored;
    if (journal) fs::rename(new_journal, old_journal, ignored);
    throw;
  }
}

}  // namespace

fs::path resolve_data_dir(const EnvLookup& env) {
  if (auto xdg = env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    return fs::path(*xdg) / kAppIdentifier;
  }
  if (auto home = env("HOME"); home && fs::path(*home).is_absolute()) {
    return fs::path(*home) / ".local" / "share" / kAppIdentifier;
  }
  throw std::runtime_error("could not find the user's data folder (HOME is not set)");
}

bool has_ledger_files(const fs::path& dir) {
  return (present(dir / "brisvale.db") && present(dir / "brisvale.json")) ||
         (present(dir / "tamsel.db") && present(dir / "tamsel.json"));
}

void copy_dir_recursive(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  std::vector<fs::directory_entry> entries(fs::directory_iterator(from), {});
  // The ledger files go last: until both are in, the next start still sees no ledger here and
  // tries the copy again, so a copy that failed half-way is finished rather than forgotten.
  std::stable_partition(entries.begin(), entries.end(), [](const fs::directory_entry& e) {
    const auto name = e.path().filename();
    return name != "tamsel.db" && name != "tamsel.json" && name != "brisvale.db" &&
           name != "brisvale.json";
  });
  for (const auto& entry : entries) {
    const auto name = entry.path().filename();
    if (name == "tmp") continue;
    if (entry.is_directory() && !entry.is_symlink()) {
      copy_dir_recursive(entry.path(), to / name);
      continue;
    }
    // A file already in the data directory is the family's own: never replaced.
    if (present(to / name)) continue;
    // Copied under a temporary name and renamed, so no half-written file is left behind.
    fs::path part = to / name;
    part += ".part";
    fs::copy_file(entry.path(), part, fs::copy_options::overwrite_existing);
    fs::rename(part, to / name);
  }
}

std::optional<std::string> migrate_former_data(const fs::path& data_dir) {
  const fs::path former =
      data_dir.has_parent_path() ? data_dir.parent_path() / BRISVALE_FORMER_APP_ID : fs::path();
  const bool copy = !former.empty() && former.lexically_normal() != data_dir.lexically_normal() &&
                    !present(data_dir / vault::kFormerDataMarker) && !has_ledger_files(data_dir) &&
                    has_ledger_files(former);
  if (copy) {
    try {
      copy_dir_recursive(former, data_dir);
    } catch (const std::exception& e) {
      const auto* fe = dynamic_cast<const fs::filesystem_error*>(&e);
      return "Couldn't copy your Tamsel data: " +
             (fe ? fe->code().message() + ": " + fe->path1().string() : std::string(e.what()));
    }
  }
  if (has_ledger_files(data_dir)) {
    std::ofstream marker(data_dir / vault::kFormerDataMarker, std::ios::trunc);
  }
  try {
    move_ledger_file(data_dir, "tamsel.db", "brisvale.db");
    move_ledger_file(data_dir, "tamsel.json", "brisvale.json");
  } catch (const fs::filesystem_error& e) {
    return e.code().message() + ": " + e.path1().string();
  }
  return std::nullopt;
}

Application::Application(fs::path data_dir, InstanceLock lock, Opener& opener, ServiceUrls urls)
    : lock_(std::move(lock)),
      state_(std::make_unique<AppState>(std::move(data_dir))),
      urls_(std::move(urls)),
      context_{*state_, runtime_, opener, urls_} {}

std::unique_ptr<Application> Application::setup(const EnvLookup& env, Opener& opener,
                                                ServiceUrls urls) {
  // Whatever interrupted work left behind is older than this; anything newer is another
  // running copy's.
  const auto started = fs::file_time_type::clock::now();
  fs::path dir = resolve_data_dir(env);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error(ec.message() + ": " + dir.string());
  // Before anything else looks at the folder: what another running copy has under way (a
  // restore's staging folder, its swap record) is not litter.
  InstanceLock lock = InstanceLock::take(dir);
  // Before anything looks for ledger files: a swap a crash cut short would otherwise show
  // no ledger here (and invite the former data in), or a key file without its database.
  if (auto error = vault::finish_interrupted_swap(dir)) std::cerr << *error << std::endl;
  vault::remove_swap_litter(dir, started);
  documents::remove_partial_blobs(dir, started);
  if (auto error = migrate_former_data(dir)) std::cerr << *error << std::endl;
  // A window closed while unlocked leaves decrypted copies behind; nothing is open now.
  documents::remove_decrypted_copies(dir);
  std::unique_ptr<Application> app(
      new Application(std::move(dir), std::move(lock), opener, std::move(urls)));
  backup::start_auto_backup_loop(app->context());
  return app;
}

}  // namespace brisvale
