#include "backup/archive_writer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "core/computer_name.h"
#include "core/file_io.h"
#include "backup/archive_names.h"
#include "backup/cloud_backup.h"
#include "backup/time_text.h"
#include "backup/zip_handle.h"
#include "ledger/settings.h"
#include "core/statement.h"
#include "core/utf8.h"

namespace brisvale::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMaxEntrySize = std::uint64_t{1} << 32;
constexpr zip_uint16_t kDosDate1980 = 0x21;  // 1980-01-01
constexpr zip_uint32_t kUnixRegular644 = 0100644u << 16;

std::string os_error_text(int err) { return std::system_category().message(err); }

// One integer from a single-row query; 0 when the query fails or gives anything else.
std::int64_t query_int(const ledger::Connection& db, const char* sql) {
  ledger::Statement stmt;
  try {
    stmt = ledger::prepare(db.get(), sql);
  } catch (const CommandError&) {
    return 0;
  }
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return 0;
  if (sqlite3_column_type(stmt.get(), 0) != SQLITE_INTEGER) return 0;
  return sqlite3_column_int64(stmt.get(), 0);
}

// The archive under construction on "<dest>.part": removed again unless it was finished.
class PartFile {
 public:
  explicit PartFile(fs::path path) : path_(std::move(path)) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    if (ours_) ::unlink(path_.c_str());
  }
  const fs::path& path() const { return path_; }
  // From here on the file at the path is this writer's own.
  void claim() { ours_ = true; }
  void release() { ours_ = false; }

 private:
  fs::path path_;
  bool ours_ = false;
};

void set_fixed_attributes(zip_t* za, zip_int64_t index, zip_int32_t method) {
  if (zip_file_set_dostime(za, index, 0, kDosDate1980, 0) < 0 ||
      zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX, kUnixRegular644) < 0 ||
      zip_set_file_compression(za, index, method, method == ZIP_CM_DEFLATE ? 6 : 0) < 0) {
    throw CommandError(zip_error_text(za));
  }
}

void add_entry(zip_t* za, const std::string& name, ZipSource source, zip_int32_t method) {
  zip_int64_t index = zip_file_add(za, name.c_str(), source.get(), ZIP_FL_ENC_UTF_8);
  if (index < 0) throw CommandError(zip_error_text(za));
  source.release();  // the archive owns it now
  set_fixed_attributes(za, index, method);
}

// Checks a source file before it joins the archive, so that a missing or unreadable file is
// reported with the file system's own text.
void check_source(FILE* file, const std::string& name) {
  struct stat st {};
  if (::fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    std::fclose(file);
    throw CommandError(os_error_text(err));
  }
  if (static_cast<std::uint64_t>(st.st_size) >= kMaxEntrySize) {
    std::fclose(file);
    throw CommandError("File too large for a backup archive: " + name);
  }
}

// An entry whose bytes libzip reads while the archive is finished. The key file and the
// database stay open from here (a key file replaced meanwhile cannot slip in); documents are
// opened again one at a time when their turn comes, so a ledger with thousands of them does
// not run out of file handles.
void add_file_entry(zip_t* za, const std::string& name, const fs::path& path, zip_int32_t method,
                    bool keep_open) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw CommandError(os_error_text(errno));
  check_source(file, name);
  if (!keep_open) std::fclose(file);
  ZipSource source(keep_open ? zip_source_filep(za, file, 0, -1)
                             : zip_source_file(za, path.c_str(), 0, -1));
  if (!source) {
    if (keep_open) std::fclose(file);
    throw CommandError(zip_error_text(za));
  }
  add_entry(za, name, std::move(source), method);
}

void sync_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw CommandError(os_error_text(errno));
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw CommandError(os_error_text(err));
}

Manifest read_manifest(const ledger::Connection& db) {
  Manifest m;
  m.app_version = std::string(kAppVersion);
  m.schema = query_int(db, "PRAGMA user_version");
  m.created_at = rfc3339_utc(std::chrono::system_clock::now());
  m.computer = manifest_computer_name();
  m.members = query_int(db, "SELECT count(*) FROM members");
  m.transactions = query_int(db, "SELECT count(*) FROM transactions");
  m.holdings = query_int(db, "SELECT count(*) FROM assets") +
               query_int(db, "SELECT count(DISTINCT instrument_id) FROM transactions");
  return m;
}

// Steps under the `db` lock: the manifest and counter, then the whole archive on the part
// file. Every failure is a CommandError so the lock is never left poisoned.
void write_locked(const ledger::Connection& db, const fs::path& data_dir, PartFile& part,
                  WrittenArchive& out) {
  out.manifest = read_manifest(db);
  out.seq = query_int(db, "SELECT seq FROM backup_state WHERE id = 1");
  out.ledger = ledger_identity(data_dir);

  std::error_code ec;
  if (fs::path folder = part.path().parent_path(); !folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) throw CommandError(ec.message());
  }
  part.claim();  // a stale part file from an earlier run is replaced
  int err = 0;
  ZipArchive za(zip_open(part.path().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err));
  if (!za) throw CommandError(zip_error_text(err));

  const std::string manifest = manifest_text(out.manifest);
  zip_error_t error;
  zip_error_init(&error);
  ZipSource manifest_source(zip_source_buffer_create(manifest.data(), manifest.size(), 0, &error));
  if (!manifest_source) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw CommandError(text);
  }
  zip_error_fini(&error);
  add_entry(za.get(), std::string(kManifestEntry), std::move(manifest_source), ZIP_CM_DEFLATE);
  add_file_entry(za.get(), std::string(kKeyFileName), data_dir / kKeyFileName, ZIP_CM_DEFLATE,
                 true);
  add_file_entry(za.get(), std::string(kDatabaseName), data_dir / kDatabaseName, ZIP_CM_DEFLATE,
                 true);

  fs::directory_iterator docs(data_dir / kDocsFolder, ec);
  if (!ec) {
    for (; docs != fs::directory_iterator(); docs.increment(ec)) {
      if (ec) break;
      const std::string name = to_valid_utf8(docs->path().filename().string());
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bin") != 0) continue;
      add_file_entry(za.get(), std::string(kDocsFolder) + "/" + name, docs->path(), ZIP_CM_STORE,
                     false);
    }
  }

  if (zip_close(za.get()) < 0) throw CommandError(zip_error_text(za.get()));
  za.release();  // closed: the archive is written and its handle freed
  sync_file(part.path());
}

}  // namespace

std::optional<LedgerIdentity> ledger_identity(const fs::path& data_dir) {
  struct stat st {};
  if (::stat((data_dir / kDatabaseName).c_str(), &st) != 0) return std::nullopt;
  return LedgerIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

std::string manifest_computer_name() {
  std::string name = computer_name();
  return name.empty() ? "This computer" : name;
}

WrittenArchive write_archive(AppState& state, const fs::path& dest, bool record_time) {
  fs::path part_path = dest;
  part_path += ".part";
  PartFile part(part_path);
  WrittenArchive out;
  state.with_db([&](const ledger::Connection& db) {
    try {
      write_locked(db, state.data_dir, part, out);
    } catch (const CommandError&) {
      throw;
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    }
  });

  std::error_code ec;
  fs::rename(part.path(), dest, ec);
  if (ec) throw CommandError(ec.message());  // the part file goes with `part`
  part.release();
  // The archive's name, not only its bytes, must outlast a power cut.
  vault::flush_path(dest.has_parent_path() ? dest.parent_path() : fs::path("."));
  const auto size = fs::file_size(dest, ec);
  out.size = ec ? 0 : size;

  if (record_time) {
    try {
      state.with_db([](const ledger::Connection& db) {
        ledger::set_setting(db, "last_backup_at", rfc3339_utc(std::chrono::system_clock::now()));
      });
    } catch (const std::exception&) {
      // The archive is complete; a time that cannot be recorded is no failure of the backup.
    }
  }
  return out;
}

Json write_backup_archive(Context& ctx, const fs::path& dest, bool record_time) {
  WrittenArchive written = write_archive(ctx.state, dest, record_time);
  return Json{
      {"manifest", manifest_json(written.manifest)}, {"size", written.size}, {"seq", written.seq}};
}

}  // namespace brisvale::backup
