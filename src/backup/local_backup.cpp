#include <sys/stat.h>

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
constexpr const char* kChooseDestination = "Choose a folder and a file name for the backup";
constexpr const char* kDestinationNotAFile =
    "A backup can only be saved as a file. Choose another name for it";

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

// The archive goes through "<dest>.part" beside the destination and is renamed over it: only
// a new name or an existing regular file may take it. A device, FIFO or link would be
// replaced by the archive (or, read back, never end), and a relative or empty name would put
// the files in whatever folder the program was started from.
void refuse_unusable_destination(const fs::path& dest) {
  if (dest.empty() || !dest.is_absolute() || !dest.has_filename()) {
    throw CommandError(kChooseDestination);
  }
  struct stat st {};
  if (::lstat(dest.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw CommandError(kDestinationNotAFile);
  }
}

}  // namespace

Json backup_local(Context& ctx, const Args& args) {
  const fs::path dest = args.path("dest");
  return ctx.runtime.run_blocking([&ctx, dest] {
    refuse_unusable_destination(dest);
    refuse_destination_in_data_dir(ctx.state.data_dir, dest);
    return Json(write_archive(ctx.state, dest, true).size);
  });
}

Json restore_local(Context& ctx, const Args& args) {
  const fs::path src = args.path("src");
  return ctx.runtime.run_blocking(
      [&ctx, src] { return Json(display_path(run_restore(ctx.state, src))); });
}

}  // namespace brisvale::backup
