#include "backup/restore_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "backup/archive_names.h"
#include "backup/archive_reader.h"
#include "crypto/random.h"
#include "core/utf8.h"
#include "core/file_io.h"
#include "vault/ledger_files.h"
#include "vault/ledger_swap.h"

namespace brisvale::backup {

namespace fs = std::filesystem;

namespace {

// Two restores must never interleave their set-aside and move steps: the second waits.
std::mutex restore_mutex;

bool is_document_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

// The staging path of an entry, or none for an entry that is not unpacked. Only the fixed
// names and "docs/<letters, digits, '.', '-'>.bin" qualify, so no accepted name can reach
// outside the staging folder.
std::optional<std::string> accepted_name(std::string_view raw) {
  const std::string_view name = current_entry_name(raw);
  if (name == kDatabaseName || name == kKeyFileName) return std::string(name);
  constexpr std::string_view kPrefix = "docs/";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::string_view doc = name.substr(kPrefix.size());
  if (doc.size() < 4 || !doc.ends_with(".bin")) return std::nullopt;
  for (char c : doc) {
    if (!is_document_char(c)) return std::nullopt;
  }
  return std::string(name);
}

std::string os_error_text(int err) { return std::system_category().message(err); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that a failed close (a delayed write error) is reported.
  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw CommandError(os_error_text(errno));
  }

 private:
  int fd_;
};

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CommandError(os_error_text(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Copies one entry through an 8 KiB buffer; an entry that yields more than its header
// declares is damaged (or built to fill the disk) and stops the restore.
void unpack_entry(zip_file_t* entry, std::uint64_t declared, const fs::path& target) {
  FileDescriptor out(
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) throw CommandError(os_error_text(errno));
  std::array<char, 8192> buffer;
  std::uint64_t written = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
    if (n < 0) throw CommandError(zip_error_text(entry));
    if (n == 0) break;
    written += static_cast<std::uint64_t>(n);
    if (written > declared) {
      throw CommandError("That backup is damaged: a file in it is longer than it says");
    }
    write_all(out.get(), buffer.data(), static_cast<std::size_t>(n));
  }
  // On the disk before the swap can give it the ledger's name.
  if (::fsync(out.get()) != 0 && errno != EINVAL) throw CommandError(os_error_text(errno));
  out.close();
}

void unpack(const fs::path& archive, const fs::path& staging) {
  ZipArchive za = open_archive(archive);
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);

  // Refuse before writing anything when the declared sizes would not fit on the disk.
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_SIZE) != 0) {
      total += st.size;
    }
  }
  std::error_code ec;
  if (const auto space = fs::space(staging, ec); !ec && total > space.available) {
    throw CommandError("There isn't enough free disk space to restore that backup");
  }

  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    ZipEntry entry(zip_fopen_index(za.get(), index, 0));
    if (!entry) throw CommandError(zip_error_text(za.get()));
    const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) throw CommandError(zip_error_text(za.get()));
    const std::string_view name(raw);
    if (name.empty() || name.back() == '/' || name.back() == '\\') continue;
    if (is_symlink_entry(za.get(), index)) continue;
    const auto accepted = accepted_name(name);
    if (!accepted) continue;
    zip_stat_t st;
    if (zip_stat_index(za.get(), index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
      throw CommandError(zip_error_text(za.get()));
    }
    unpack_entry(entry.get(), st.size, staging / *accepted);
  }
  // The staged names as well as their contents.
  vault::flush_path(staging / kDocsFolder);
  vault::flush_path(staging);
}

// Removes the staging folder on every way out.
struct StagingFolder {
  fs::path path;
  ~StagingFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Clears `restoring` on every way out of the swap.
struct RestoringFlag {
  explicit RestoringFlag(AppState& s) : state(s) { state.restoring.exchange(true); }
  ~RestoringFlag() { state.restoring.exchange(false); }
  AppState& state;
};

}  // namespace

std::string display_path(const fs::path& path) { return to_valid_utf8(path.string()); }

fs::path run_restore(AppState& state, const fs::path& archive, const MoveFn& move) {
  std::lock_guard serial(restore_mutex);
  read_backup_archive(archive);

  const fs::path data_dir = state.data_dir;
  StagingFolder staging{data_dir / "backups" / ("staging-" + crypto::uuid_v4())};
  std::error_code ec;
  fs::create_directories(staging.path / kDocsFolder, ec);
  if (ec) throw CommandError(ec.message());
  vault::flush_path(staging.path.parent_path());
  vault::flush_path(data_dir);
  unpack(archive, staging.path);

  RestoringFlag restoring(state);
  const fs::path aside = vault::set_aside_dir(data_dir, "pre-restore");
  // One recorded swap: a failure, or a crash at any rename, ends with either the previous
  // ledger or the restored one whole in the data directory, never parts of both.
  vault::swap_ledger(state, aside, staging.path, move);
  return aside;
}

}  // namespace brisvale::backup
