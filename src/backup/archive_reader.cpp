#include "backup/archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/command_error.h"
#include "backup/archive_names.h"

namespace brisvale::backup {

namespace {

// Reads an entry to its end (which checks its CRC-32); none when the read fails or the entry
// holds more than a small record should.
std::optional<std::string> read_record_entry(zip_file_t* entry) {
  std::string out;
  char buffer[8192];
  for (;;) {
    const zip_int64_t n = zip_fread(entry, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    if (out.size() + static_cast<std::uint64_t>(n) > kMaxRecordEntry) return std::nullopt;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// Whether the first 16 bytes of the database entry are there and not the plain SQLite header.
bool starts_encrypted(zip_file_t* entry) {
  std::string head(16, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const zip_int64_t n = zip_fread(entry, head.data() + got, head.size() - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return head != kPlainSqliteHeader;
}

}  // namespace

bool is_symlink_entry(zip_t* za, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) < 0) return false;
  return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

ZipArchive open_archive(const std::filesystem::path& path) {
  // Opened without waiting, so a FIFO or a device answers at once instead of blocking this
  // restore and every one queued behind it; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw CommandError(std::system_category().message(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw CommandError(std::system_category().message(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw CommandError(kNotABackup);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int err = 0;
  ZipArchive za(zip_fdopen(fd, ZIP_RDONLY, &err));
  if (!za) {
    ::close(fd);  // zip_fdopen keeps the descriptor only when it succeeds
    throw CommandError(kNotABackup);
  }
  return za;
}

std::optional<Manifest> read_backup_archive(const std::filesystem::path& path) {
  ZipArchive za = open_archive(path);
  enum class Database { kNotSeen, kEncrypted, kPlain };
  std::optional<Manifest> manifest;
  bool key_file = false;
  Database database = Database::kNotSeen;

  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    ZipEntry entry(zip_fopen_index(za.get(), index, 0));
    if (!entry) throw CommandError(kNotABackup);
    const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) throw CommandError(kNotABackup);
    const std::string_view name = current_entry_name(raw);
    // A link in place of the database or key file would restore a pointer, not the ledger.
    if ((name == kKeyFileName || name == kDatabaseName) && is_symlink_entry(za.get(), index)) {
      throw CommandError(kNotABackup);
    }
    if (name == kManifestEntry) {
      auto bytes = read_record_entry(entry.get());
      if (!bytes) throw CommandError(kNotABackup);
      manifest = parse_manifest(*bytes);
    } else if (name == kKeyFileName) {
      auto bytes = read_record_entry(entry.get());
      if (!bytes) throw CommandError(kNotABackup);
      key_file = is_usable_key_file(*bytes);
    } else if (name == kDatabaseName) {
      database = starts_encrypted(entry.get()) ? Database::kEncrypted : Database::kPlain;
    }
  }

  if (!key_file || database == Database::kNotSeen) throw CommandError(kNotABackup);
  if (database == Database::kPlain) throw CommandError(kDatabaseNotEncrypted);
  if (manifest && manifest->schema > kCurrentSchema) throw CommandError(kNewerSchema);
  return manifest;
}

}  // namespace brisvale::backup
