#include <filesystem>
#include <string>
#include <system_error>

#include "backup/archive_names.h"
#include "backup/archive_writer.h"
#include "backup/commands.h"
#include "backup/restore_job.h"

namespace brisvale::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDestinationInsideData =
    "Choose a place outside Brisvale's data folder for the backup";

bool lies_within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// A backup written over the ledger itself, or anywhere in the data folder, would be lost
// or overwritten along with what it is meant to protect.
void refuse_destination_in_data_dir(const fs::path& data_dir, const fs::path& dest) {
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(dest, ec);
  const fs::path data = fs::weakly_canonical(data_dir, ec);
  if (!target.empty() && !data.empty() && lies_within(target, data)) {
    throw CommandError(kDestinationInsideData);
  }
  for (auto name : {kDatabaseName, kKeyFileName}) {
    if (fs::equivalent(dest, data_dir / name, ec)) throw CommandError(kDestinationInsideData);
  }
}

}  // namespace

Json backup_local(Context& ctx, const Args& args) {
  const fs::path dest = args.get<std::string>("dest");
  return ctx.runtime.run_blocking([&ctx, dest] {
    refuse_destination_in_data_dir(ctx.state.data_dir, dest);
    return Json(write_archive(ctx.state, dest, true).size);
  });
}

Json restore_local(Context& ctx, const Args& args) {
  const fs::path src = args.get<std::string>("src");
  return ctx.runtime.run_blocking(
      [&ctx, src] { return Json(display_path(run_restore(ctx.state, src))); });
}

}  // namespace brisvale::backup
