// Times a backup of a generated 200 MB ledger against Debian's `zip -r -1` of the same files
// and prints the ratio. Run: build/bench_backup_archive
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/process_memory.h"
#include "../tests/backup/fixtures.h"
#include "../tests/support/test_context.h"
#include "backup/archive_writer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main() {
  brisvale::set_up_process_memory();
  brisvale::testing::TestApp app;
  const fs::path dir = app.data_dir;
  // 150 MB of database and 50 documents of 1 MB, all random like the encrypted originals.
  brisvale::testing::write_file(dir / "brisvale.db",
                                brisvale::testing::encrypted_looking(150 << 20));
  brisvale::testing::write_file(dir / "brisvale.json", brisvale::testing::key_file_text());
  for (int i = 0; i < 50; ++i) {
    brisvale::testing::write_file(
        dir / "docs" / (std::to_string(i) + ".bin"),
        brisvale::testing::encrypted_looking(1 << 20, static_cast<char>(i)));
  }
  brisvale::testing::open_fake_ledger(*app.state, app.temp.path() / "fake.sqlite",
                                      brisvale::testing::kFakeSchema);

  double ours = 1e9, theirs = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    brisvale::backup::write_archive(*app.state, app.temp.path() / "ours.zip", false);
    ours = std::min(ours, std::chrono::duration<double>(Clock::now() - start).count());

    fs::remove(app.temp.path() / "theirs.zip");
    const std::string cmd = "cd '" + dir.string() + "' && zip -q -r -1 '" +
                            (app.temp.path() / "theirs.zip").string() +
                            "' brisvale.json brisvale.db docs";
    start = Clock::now();
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "zip failed\n");
      return 1;
    }
    theirs = std::min(theirs, std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::printf("backup archive of 200 MB: %.3f s; zip -r -1: %.3f s; ratio %.2f (target <= 1.5)\n",
              ours, theirs, ours / theirs);
  return 0;
}
