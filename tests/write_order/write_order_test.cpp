// Records the file system calls of a restore, a set-aside and a stored document, and checks
// their order: nothing is renamed before it and its folder are on the disk, and every rename
// reaches the disk before the next step relies on it. This program stands in for fsync,
// rename, renameat2 and unlink, so it holds these tests alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backup/restore_job.h"
#include "vault/ledger_files.h"
#include "vault/ledger_swap.h"
#include "vault/vault_support.h"

namespace fs = std::filesystem;

namespace {

enum class Call { kFsync, kRename, kUnlink };

struct Event {
  Call call;
  fs::path path;                    // what was flushed or removed; what was renamed
  fs::path to;                      // the rename's new name
  std::vector<fs::path> contained;  // the files directly inside a renamed folder
};

std::mutex log_mutex;
std::vector<Event>& calls() {
  static std::vector<Event> log;
  return log;
}
bool recording = false;

void record(Event e) {
  std::lock_guard lock(log_mutex);
  if (recording) calls().push_back(std::move(e));
}

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void record_rename(const char* from, const char* to) {
  Event e{Call::kRename,
          fs::absolute(from).lexically_normal(),
          fs::absolute(to).lexically_normal(),
          {}};
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(e.path, ec))) {
    for (const auto& entry : fs::directory_iterator(e.path, ec)) {
      if (entry.is_regular_file()) e.contained.push_back(entry.path());
    }
  }
  record(std::move(e));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::error_code ec;
  const fs::path path = fs::read_symlink(link, ec);
  if (!ec) record({Call::kFsync, path.lexically_normal(), {}, {}});
  return next<int (*)(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) noexcept {
  record_rename(from, to);
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to,
              unsigned int flags) noexcept {
  if (from_dir == AT_FDCWD && to_dir == AT_FDCWD) record_rename(from, to);
  return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(
      from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) noexcept {
  record({Call::kUnlink, fs::absolute(path).lexically_normal(), {}, {}});
  return next<int (*)(const char*)>("unlink")(path);
}

}  // extern "C"

namespace brisvale {
namespace {

using namespace testing;
using ::testing::IsEmpty;

// Everything the calls did inside `root`, from the start of recording to its end.
class Recording {
 public:
  explicit Recording(fs::path root) : root_(fs::canonical(root)) {
    std::lock_guard lock(log_mutex);
    calls().clear();
    recording = true;
  }
  std::vector<Event> stop() {
    std::lock_guard lock(log_mutex);
    recording = false;
    std::vector<Event> out;
    for (auto& e : calls()) {
      if (e.path.string().starts_with(root_.string())) out.push_back(std::move(e));
    }
    calls().clear();
    return out;
  }

 private:
  fs::path root_;
};

std::optional<std::size_t> last_flush_of(const std::vector<Event>& log, const fs::path& path,
                                         std::size_t before) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < before; ++i) {
    if (log[i].call == Call::kFsync && log[i].path == path) found = i;
  }
  return found;
}

// Whether the file at `path` had been flushed by `before`, under this name or one it was
// renamed from.
bool was_flushed(const std::vector<Event>& log, fs::path path, std::size_t before) {
  for (std::size_t i = before; i-- > 0;) {
    if (log[i].call == Call::kFsync && log[i].path == path) return true;
    if (log[i].call == Call::kRename && log[i].to == path) path = log[i].path;
  }
  return false;
}

// Every rename: what moves was flushed (a folder together with each file in it), then its
// folder, then the rename; the new name's folder is flushed before the next rename, the next
// removal, or the end. Answers the faults found, one line each.
std::vector<std::string> order_faults(const std::vector<Event>& log) {
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const Event& e = log[i];
    if (e.call != Call::kRename) continue;
    const std::string what = e.path.string() + " -> " + e.to.string();
    const auto flushed = last_flush_of(log, e.path, i);
    if (!flushed) faults.push_back("renamed before it was flushed: " + what);
    for (const auto& inside : e.contained) {
      if (!was_flushed(log, inside, i)) {
        faults.push_back("renamed before " + inside.string() + " in it was flushed: " + what);
      }
    }
    const auto folder = last_flush_of(log, e.path.parent_path(), i);
    if (!folder || (flushed && *folder < *flushed)) {
      faults.push_back("renamed before its folder was flushed: " + what);
    }
    bool landed = false;
    for (std::size_t j = i + 1; j < log.size() && log[j].call == Call::kFsync; ++j) {
      if (log[j].path == e.to.parent_path()) landed = true;
    }
    if (!landed) faults.push_back("its new folder not flushed before the next step: " + what);
  }
  return faults;
}

TEST(OrderCheck, FindsARenameWhoseFileOrFolderWasNotFlushed) {
  const fs::path a = "/d/a.tmp", b = "/d/a", dir = "/d";
  auto flush = [](const fs::path& p) { return Event{Call::kFsync, p, {}, {}}; };
  const Event rename{Call::kRename, a, b, {}};
  struct Case {
    const char* name;
    std::vector<Event> log;
    std::size_t faults;
  };
  const std::vector<Case> cases = {
      {"file, folder, rename, folder", {flush(a), flush(dir), rename, flush(dir)}, 0},
      {"file never flushed", {flush(dir), rename, flush(dir)}, 1},
      {"folder flushed before the file", {flush(dir), flush(a), rename, flush(dir)}, 1},
      {"new folder never flushed", {flush(a), flush(dir), rename}, 1},
      {"a file inside a moved folder never flushed",
       {flush(a), flush(dir), Event{Call::kRename, a, b, {a / "x.bin"}}, flush(dir)},
       1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(order_faults(c.log).size(), c.faults) << c.name;
  }
}

// A ledger with one document, its making recorded too: a set-aside moves files that were
// flushed when they were written, long before.
class WriteOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.ok("vault_create", {{"password", kPassword}});
    write_text(app_.temp.path() / "deed.pdf", "deed");
    app_.ok("doc_store", {{"path", (app_.temp.path() / "deed.pdf").string()}});
  }
  TestApp app_;
  Recording recording_{app_.temp.path()};
};

std::size_t renames_under(const std::vector<Event>& log, const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& e : log) n += e.call == Call::kRename && e.to.parent_path() == folder;
  return n;
}

TEST_F(WriteOrder, ARestoreFlushesEveryFileAndFolderBeforeItsRenameAndTheRecordGoesLast) {
  TestApp other;
  other.ok("vault_create", {{"password", "another password"}});
  write_text(other.temp.path() / "will.pdf", "will");
  other.ok("doc_store", {{"path", (other.temp.path() / "will.pdf").string()}});
  const fs::path archive = other.temp.path() / "other.zip";
  other.ok("backup_local", {{"dest", archive.string()}});

  backup::run_restore(*app_.state, archive);
  const auto log = recording_.stop();

  EXPECT_THAT(order_faults(log), IsEmpty());
  // The previous ledger aside (database, key file, documents), the restored one in.
  const fs::path aside = fs::canonical(app_.data_dir / "backups").string();
  std::size_t set_aside = 0;
  for (const auto& e : log) {
    set_aside += e.call == Call::kRename && e.to.parent_path().parent_path() == aside &&
                 e.to.parent_path().filename().string().starts_with("pre-restore-");
  }
  EXPECT_EQ(set_aside, 3u);
  std::optional<std::size_t> last_rename, record_removed;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].call == Call::kRename) last_rename = i;
    if (log[i].call == Call::kUnlink && log[i].path.filename() == vault::kSwapRecordName) {
      record_removed = i;
    }
  }
  ASSERT_TRUE(record_removed);
  EXPECT_GT(*record_removed, *last_rename);
}

TEST_F(WriteOrder, ASetAsideFlushesBeforeEachRename) {
  app_.ok("vault_lock");
  const fs::path aside = vault::set_aside_dir(app_.data_dir, "locked-ledger");
  vault::move_ledger_files(*app_.state, aside);
  const auto log = recording_.stop();
  EXPECT_THAT(order_faults(log), IsEmpty());
  EXPECT_EQ(renames_under(log, fs::canonical(aside)), 3u);
}

TEST_F(WriteOrder, AStoredDocumentIsFlushedAndNamedBeforeTheAnswer) {
  write_text(app_.temp.path() / "card.png", "card");
  const Json reply = app_.ok("doc_store", {{"path", (app_.temp.path() / "card.png").string()}});
  const auto log = recording_.stop();
  EXPECT_THAT(order_faults(log), IsEmpty());
  EXPECT_EQ(renames_under(log, fs::canonical(app_.data_dir / "docs")), 2u);
  EXPECT_TRUE(fs::exists(app_.data_dir / "docs" / (reply["blob_id"].get<std::string>() + ".bin")));
}

}  // namespace
}  // namespace brisvale
