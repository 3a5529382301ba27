#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/environment.h"
#include "core/instance_lock.h"
#include "state/context.h"

namespace brisvale {

inline constexpr const char* kAppIdentifier = "com.brisvale.desktop";

// $XDG_DATA_HOME (when absolute), else ~/.local/share, joined with the identifier.
// Throws std::runtime_error when neither can be found.
std::filesystem::path resolve_data_dir(const EnvLookup& env);

// Both ledger files under either pair of names (each only looked up, whatever its kind).
bool has_ledger_files(const std::filesystem::path& dir);
// Copies a folder tree, skipping every folder entry named "tmp"; never replaces an existing
// file. Throws std::filesystem::filesystem_error with the first failure.
void copy_dir_recursive(const std::filesystem::path& from, const std::filesystem::path& to);
// One-time copy of the former product's data, then the renames of old-named ledger files.
// Returns the error text to report, if any.
std::optional<std::string> migrate_former_data(const std::filesystem::path& data_dir);

// The long-lived parts of the running program: runtime, state and configuration.
class Application {
 public:
  // The setup step: makes the data directory, takes the lock that keeps one program per data
  // directory, brings former data over, builds the state and starts the automatic backup
  // loop. Throws AnotherInstance, before anything in the folder is touched, when another copy
  // holds it; std::runtime_error when the data directory cannot be resolved or created.
  static std::unique_ptr<Application> setup(const EnvLookup& env, Opener& opener, ServiceUrls urls);

  Context& context() { return context_; }
  AppState& state() { return *state_; }

 private:
  Application(std::filesystem::path data_dir, InstanceLock lock, Opener& opener, ServiceUrls urls);

  InstanceLock lock_;
  Runtime runtime_;
  std::unique_ptr<AppState> state_;
  ServiceUrls urls_;
  Context context_;
};

}  // namespace brisvale
