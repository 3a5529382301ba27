#include "ledger/codec/cipher_vfs.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "ledger/codec/page_codec.h"

namespace brisvale::codec {

namespace {

// SQLite's own limits that the journal layout depends on.
constexpr std::uint32_t kLockBytePage = 0x40000000 / kPageSize + 1;
// The plain parts of a journal: a header (28 bytes of fields, zeros to the end of its
// sector), the record count, the super-journal name (a path) and its trailer.
constexpr int kJournalHeaderFields = 28;
constexpr int kMaxPlainJournalWrite = 512;

enum class Kind { kMainDb, kJournal, kSuperJournal };

// SQLite reads and writes a journal page record as three calls: the page number, the page,
// then a checksum of the page. The tracker ties the three together.
struct RecordTracker {
  std::optional<sqlite3_int64> pgno_at;
  std::uint32_t pgno = 0;
  std::optional<sqlite3_int64> checksum_at;
  std::uint32_t checksum_delta = 0;

  void reset() {
    pgno_at.reset();
    checksum_at.reset();
  }
};

struct FileState {
  Kind kind;
  sqlite3_file* real;
  // Main database: set by the key pragma. Journal: the main database's, taken at open.
  std::shared_ptr<PageCodec> codec;
  // Whether a page went through the codec: from then on the key is fixed.
  bool key_in_use = false;
  RecordTracker writes;
  RecordTracker reads;
  std::array<std::uint8_t, kPageSize> page{};
  // Main database: page 1 as last read or written, stored and in the clear. Every read
  // transaction reads the change counter from page 1; bytes on the disk identical to the
  // ones already checked under the same codec need no second check, so a transaction that
  // finds nothing changed costs one read and one comparison instead of an HMAC and a
  // decryption of the page.
  std::shared_ptr<PageCodec> page1_codec;  // the codec that checked it; empty: none kept
  std::array<std::uint8_t, kPageSize> page1_stored{};
  std::array<std::uint8_t, kPageSize> page1_plain{};

  FileState(Kind k, sqlite3_file* r, std::shared_ptr<PageCodec> c)
      : kind(k), real(r), codec(std::move(c)) {}
  ~FileState() {
    OPENSSL_cleanse(page.data(), page.size());
    OPENSSL_cleanse(page1_plain.data(), page1_plain.size());
  }

  bool page1_known(const std::uint8_t* stored) const {
    return page1_codec != nullptr && page1_codec == codec &&
           std::memcmp(stored, page1_stored.data(), kPageSize) == 0;
  }
  void keep_page1(const std::uint8_t* stored, const std::uint8_t* plain) {
    std::memcpy(page1_stored.data(), stored, kPageSize);
    std::memcpy(page1_plain.data(), plain, kPageSize);
    page1_codec = codec;
  }
};

// The file object SQLite allocates for us: this header, our state, then the real file.
struct CipherFile {
  sqlite3_file base;
  FileState* state;
};

constexpr std::size_t align8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }
constexpr std::size_t kStateOffset = align8(sizeof(CipherFile));
constexpr std::size_t kRealOffset = align8(kStateOffset + sizeof(FileState));
static_assert(alignof(FileState) <= 8, "SQLite hands out 8-byte aligned file objects");

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs{};
extern const sqlite3_io_methods kMethods;

FileState& state_of(sqlite3_file* file) { return *reinterpret_cast<CipherFile*>(file)->state; }

sqlite3_file* real_of(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
}

FileState* main_db_state(sqlite3_file* file) {
  if (file == nullptr || file->pMethods != &kMethods) return nullptr;
  FileState& s = state_of(file);
  return s.kind == Kind::kMainDb ? &s : nullptr;
}

std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// The bytes SQLite's journal checksum samples. Files here carry the checksum of the
// encrypted record, as SQLCipher writes it, while SQLite computes it over the plaintext:
// the difference of the two sums converts one into the other.
std::uint32_t checksum_sample(const std::uint8_t* page) {
  std::uint32_t sum = 0;
  for (int i = static_cast<int>(kPageSize) - 200; i > 0; i -= 200) sum += page[i];
  return sum;
}

bool all_zero(const std::uint8_t* p, std::size_t n) {
  return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

// Page 1 as SQLite formats it for this file layout: 4096-byte pages with 80 reserve bytes.
bool has_cipher_layout(const std::uint8_t* page1) {
  return (page1[16] == (kPageSize >> 8 & 0xff) && page1[17] == (kPageSize & 0xff) &&
          page1[20] == kReserveBytes) ||
         all_zero(page1, kPageSize);
}

// The salt lives in page 1. A file with no page 1 yet gets a fresh one.
bool ensure_salt(FileState& db) {
  if (db.codec->has_salt()) return true;
  Salt salt;
  const int rc = db.real->pMethods->xRead(db.real, salt.data(), salt.size(), 0);
  if (rc == SQLITE_OK) return db.codec->set_salt(salt);
  return rc == SQLITE_IOERR_SHORT_READ && db.codec->set_random_salt();
}

// ---- main database ----

int read_db_page(FileState& s, std::uint32_t pgno, std::uint8_t* out) {
  const int rc =
      s.real->pMethods->xRead(s.real, out, kPageSize, sqlite3_int64{pgno - 1} * kPageSize);
  if (rc == SQLITE_IOERR_SHORT_READ) return all_zero(out, kPageSize) ? rc : SQLITE_NOTADB;
  if (rc != SQLITE_OK) return rc;
  if (pgno == 1) {
    if (s.page1_known(out)) {
      std::memcpy(out, s.page1_plain.data(), kPageSize);
      return SQLITE_OK;
    }
    s.page1_codec.reset();
    std::memcpy(s.page1_stored.data(), out, kPageSize);
  }
  // A page that fails the HMAC was changed, moved or made with another key. That includes a
  // page of zeros inside the file: taken as empty, it could cut a stored value short.
  if (!s.codec->decrypt(pgno, out, out)) return SQLITE_NOTADB;
  s.key_in_use = true;
  if (pgno == 1) {
    std::memcpy(s.page1_plain.data(), out, kPageSize);
    s.page1_codec = s.codec;
  }
  return SQLITE_OK;
}

int read_db(FileState& s, std::uint8_t* out, int amount, sqlite3_int64 offset) {
  if (!s.codec) {
    sqlite3_int64 size = 0;
    const int rc = s.real->pMethods->xFileSize(s.real, &size);
    if (rc != SQLITE_OK) return rc;
    // The header probe at open comes before the key: it sees an empty file, so a page size
    // is never taken from ciphertext.
    if (size == 0 || (offset == 0 && amount < static_cast<int>(kPageSize))) {
      std::memset(out, 0, amount);
      return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_NOTADB;
  }
  if (amount == static_cast<int>(kPageSize) && offset % kPageSize == 0) {
    return read_db_page(s, static_cast<std::uint32_t>(offset / kPageSize + 1), out);
  }
  // Part of a page (the change counter, the header): decrypt the whole page, copy the part.
  int result = SQLITE_OK;
  while (amount > 0) {
    const auto pgno = static_cast<std::uint32_t>(offset / kPageSize + 1);
    const auto within = static_cast<std::size_t>(offset % kPageSize);
    const int take = static_cast<int>(std::min<std::size_t>(amount, kPageSize - within));
    const int rc = read_db_page(s, pgno, s.page.data());
    if (rc == SQLITE_IOERR_SHORT_READ) {
      result = rc;
    } else if (rc != SQLITE_OK) {
      return rc;
    }
    std::memcpy(out, s.page.data() + within, take);
    out += take;
    offset += take;
    amount -= take;
  }
  return result;
}

int write_db(FileState& s, const std::uint8_t* in, int amount, sqlite3_int64 offset) {
  if (!s.codec) return SQLITE_IOERR_AUTH;
  if (amount != static_cast<int>(kPageSize) || offset % kPageSize != 0) return SQLITE_IOERR_WRITE;
  const auto pgno = static_cast<std::uint32_t>(offset / kPageSize + 1);
  // Without the reserve bytes SQLite would use the space the IV and HMAC need.
  if (pgno == 1 && !has_cipher_layout(in)) return SQLITE_IOERR_WRITE;
  if (!ensure_salt(s) || !s.codec->encrypt(pgno, in, s.page.data())) return SQLITE_IOERR_WRITE;
  s.key_in_use = true;
  if (pgno == 1) s.page1_codec.reset();
  const int rc = s.real->pMethods->xWrite(s.real, s.page.data(), kPageSize, offset);
  if (rc == SQLITE_OK && pgno == 1) s.keep_page1(s.page.data(), in);
  return rc;
}

// ---- rollback journal ----

int write_journal(FileState& s, const std::uint8_t* in, int amount, sqlite3_int64 offset) {
  RecordTracker& t = s.writes;
  sqlite3_file* real = s.real;
  if (amount == 4) {
    if (t.checksum_at == offset) {
      std::uint8_t checksum[4];
      put32(checksum, get32(in) + t.checksum_delta);
      t.reset();
      return real->pMethods->xWrite(real, checksum, 4, offset);
    }
    t.reset();
    t.pgno_at = offset;
    t.pgno = get32(in);
    return real->pMethods->xWrite(real, in, amount, offset);
  }
  if (amount == static_cast<int>(kPageSize) && t.pgno_at && *t.pgno_at + 4 == offset) {
    const std::uint32_t pgno = t.pgno;
    t.reset();
    if (!s.codec) return SQLITE_IOERR_AUTH;
    if (!s.codec->encrypt(pgno, in, s.page.data())) return SQLITE_IOERR_WRITE;
    t.checksum_at = offset + amount;
    t.checksum_delta = checksum_sample(s.page.data()) - checksum_sample(in);
    return real->pMethods->xWrite(real, s.page.data(), kPageSize, offset);
  }
  t.reset();
  const bool header = amount > kJournalHeaderFields &&
                      all_zero(in + kJournalHeaderFields, amount - kJournalHeaderFields);
  // Anything else the size of page content is not let out in the clear.
  if (!header && amount > kMaxPlainJournalWrite) return SQLITE_IOERR_WRITE;
  return real->pMethods->xWrite(real, in, amount, offset);
}

int read_journal(FileState& s, std::uint8_t* out, int amount, sqlite3_int64 offset) {
  RecordTracker& t = s.reads;
  sqlite3_file* real = s.real;
  if (amount == static_cast<int>(kPageSize) && t.pgno_at && *t.pgno_at + 4 == offset) {
    const std::uint32_t pgno = t.pgno;
    t.reset();
    const int rc = real->pMethods->xRead(real, out, amount, offset);
    // A journal cut short ends the rollback where it ends; SQLite knows that case.
    if (rc != SQLITE_OK) return rc;
    // Not a page record (end marker): SQLite stops on the page number alone.
    if (pgno == 0 || pgno == kLockBytePage) return SQLITE_OK;
    if (!s.codec) return SQLITE_IOERR_AUTH;
    const std::uint32_t cipher_sum = checksum_sample(out);
    if (!s.codec->decrypt(pgno, out, out)) {
      // Zeros are a record never written; other bytes were changed or use another key.
      return all_zero(out, kPageSize) ? SQLITE_IOERR_SHORT_READ : SQLITE_IOERR_DATA;
    }
    t.checksum_at = offset + amount;
    t.checksum_delta = cipher_sum - checksum_sample(out);
    return SQLITE_OK;
  }
  const int rc = real->pMethods->xRead(real, out, amount, offset);
  if (amount != 4 || rc != SQLITE_OK) {
    t.reset();
    return rc;
  }
  if (t.checksum_at == offset) {
    put32(out, get32(out) - t.checksum_delta);
    t.reset();
    return rc;
  }
  t.reset();
  t.pgno_at = offset;
  t.pgno = get32(out);
  return rc;
}

// ---- pragmas the file answers ----

bool equals_nocase(const char* a, std::string_view b) {
  return a != nullptr && std::strlen(a) == b.size() && sqlite3_strnicmp(a, b.data(), b.size()) == 0;
}

int pragma_answer(char** args, const char* text) {
  args[0] = sqlite3_mprintf("%s", text);
  return SQLITE_OK;
}

int pragma_error(char** args, const char* text) {
  args[0] = sqlite3_mprintf("%s", text);
  return SQLITE_ERROR;
}

int set_key(FileState& s, char** args) {
  char* value = args[2];
  std::optional<SecretKey> key;
  if (value != nullptr) {
    key = parse_raw_key(value);
    OPENSSL_cleanse(value, std::strlen(value));
  }
  if (!key) return pragma_error(args, "the key must be a raw key: x'<64 hex digits>'");
  if (s.codec && s.codec->same_key(*key)) return pragma_answer(args, "ok");
  if (s.key_in_use) return pragma_error(args, "this connection already uses another key");
  try {
    s.codec = std::make_shared<PageCodec>(std::move(*key));
  } catch (const std::exception& e) {
    return pragma_error(args, e.what());
  }
  return pragma_answer(args, "ok");
}

// The arguments are SQLite's: {reply, pragma name, value or null}.
int handle_pragma(FileState& s, char** args) {
  const char* name = args[1];
  const char* value = args[2];
  if (equals_nocase(name, "key")) return set_key(s, args);
  if (equals_nocase(name, "rekey")) {
    return pragma_error(args, "changing the key of an encrypted database is not supported");
  }
  if (equals_nocase(name, "journal_mode") && equals_nocase(value, "wal")) {
    return pragma_error(args, "an encrypted database keeps a rollback journal; WAL is refused");
  }
  if (equals_nocase(name, "temp_store") && value != nullptr && !equals_nocase(value, "memory") &&
      !equals_nocase(value, "2")) {
    return pragma_error(args, "an encrypted database keeps temporary data in memory only");
  }
  return SQLITE_NOTFOUND;
}

// ---- I/O methods ----

int x_close(sqlite3_file* file) {
  FileState& s = state_of(file);
  sqlite3_file* real = s.real;
  const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  s.~FileState();
  file->pMethods = nullptr;
  return rc;
}

int x_read(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset) {
  FileState& s = state_of(file);
  auto* out = static_cast<std::uint8_t*>(buf);
  switch (s.kind) {
    case Kind::kMainDb:
      return read_db(s, out, amount, offset);
    case Kind::kJournal:
      return read_journal(s, out, amount, offset);
    case Kind::kSuperJournal:
      break;
  }
  return s.real->pMethods->xRead(s.real, buf, amount, offset);
}

int x_write(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset) {
  FileState& s = state_of(file);
  const auto* in = static_cast<const std::uint8_t*>(buf);
  switch (s.kind) {
    case Kind::kMainDb:
      return write_db(s, in, amount, offset);
    case Kind::kJournal:
      return write_journal(s, in, amount, offset);
    case Kind::kSuperJournal:
      break;
  }
  return s.real->pMethods->xWrite(s.real, buf, amount, offset);
}

int x_truncate(sqlite3_file* file, sqlite3_int64 size) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xTruncate(real, size);
}

int x_sync(sqlite3_file* file, int flags) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xSync(real, flags);
}

int x_file_size(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xFileSize(real, size);
}

int x_lock(sqlite3_file* file, int level) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xLock(real, level);
}

int x_unlock(sqlite3_file* file, int level) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xUnlock(real, level);
}

int x_check_reserved_lock(sqlite3_file* file, int* out) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xCheckReservedLock(real, out);
}

int x_file_control(sqlite3_file* file, int op, void* arg) {
  FileState& s = state_of(file);
  if (op == SQLITE_FCNTL_PRAGMA && s.kind == Kind::kMainDb) {
    const int rc = handle_pragma(s, static_cast<char**>(arg));
    if (rc != SQLITE_NOTFOUND) return rc;
  }
  return s.real->pMethods->xFileControl(s.real, op, arg);
}

int x_sector_size(sqlite3_file* file) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xSectorSize(real);
}

int x_device_characteristics(sqlite3_file* file) {
  sqlite3_file* real = real_of(file);
  // No atomic or append-safe writes: SQLite then always journals whole page records and
  // keeps page content out of in-memory journal buffers that bypass the record layout.
  constexpr int kKept = SQLITE_IOCAP_POWERSAFE_OVERWRITE | SQLITE_IOCAP_SEQUENTIAL |
                        SQLITE_IOCAP_UNDELETABLE_WHEN_OPEN | SQLITE_IOCAP_IMMUTABLE;
  return real->pMethods->xDeviceCharacteristics(real) & kKept;
}

// Version 1: no shared memory (so no WAL) and no xFetch, so every read is decrypted here.
const sqlite3_io_methods kMethods = {
    1,
    x_close,
    x_read,
    x_write,
    x_truncate,
    x_sync,
    x_file_size,
    x_lock,
    x_unlock,
    x_check_reserved_lock,
    x_file_control,
    x_sector_size,
    x_device_characteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---- the VFS ----

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  file->pMethods = nullptr;
  Kind kind;
  if (flags & SQLITE_OPEN_MAIN_DB) {
    kind = Kind::kMainDb;
  } else if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
    kind = Kind::kJournal;
  } else if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
    kind = Kind::kSuperJournal;  // holds journal file names only
  } else {
    // WAL files, temp databases and statement journals would hold pages in the clear.
    return SQLITE_CANTOPEN;
  }
  if (name == nullptr) return SQLITE_CANTOPEN;

  std::shared_ptr<PageCodec> codec;
  if (kind == Kind::kJournal) {
    FileState* db = main_db_state(sqlite3_database_file_object(name));
    if (db == nullptr) return SQLITE_CANTOPEN;
    codec = db->codec;
    if (codec && !ensure_salt(*db)) return SQLITE_IOERR_READ;
  }

  sqlite3_file* real = real_of(file);
  const int rc = g_base->xOpen(g_base, name, real, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (real->pMethods) real->pMethods->xClose(real);
    return rc;
  }
  auto* cipher = reinterpret_cast<CipherFile*>(file);
  cipher->state =
      new (reinterpret_cast<char*>(file) + kStateOffset) FileState(kind, real, std::move(codec));
  file->pMethods = &kMethods;
  return SQLITE_OK;
}

int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
  return g_base->xDelete(g_base, name, sync_dir);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_base->xAccess(g_base, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_base->xFullPathname(g_base, name, n, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void x_dl_error(sqlite3_vfs*, int n, char* msg) { g_base->xDlError(g_base, n, msg); }
void (*x_dl_sym(sqlite3_vfs*, void* lib, const char* sym))(void) {
  return g_base->xDlSym(g_base, lib, sym);
}
void x_dl_close(sqlite3_vfs*, void* lib) { g_base->xDlClose(g_base, lib); }
int x_randomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int x_sleep(sqlite3_vfs*, int micros) { return g_base->xSleep(g_base, micros); }
int x_current_time(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int x_get_last_error(sqlite3_vfs*, int n, char* out) {
  return g_base->xGetLastError(g_base, n, out);
}
int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_base->xCurrentTimeInt64(g_base, out);
}

// Runs for every new connection: the ones on this VFS get their reserve bytes before any
// page is formatted, and temp data in memory.
int prepare_connection(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      main_db_state(file) == nullptr) {
    return SQLITE_OK;
  }
  int reserve = kReserveBytes;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  return sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

}  // namespace

void register_cipher_vfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_base = sqlite3_vfs_find(nullptr);
    if (g_base == nullptr || g_base->iVersion < 2) {
      throw std::runtime_error("SQLite has no usable default VFS");
    }
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(kRealOffset) + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = kCipherVfsName;
    g_vfs.xOpen = x_open;
    g_vfs.xDelete = x_delete;
    g_vfs.xAccess = x_access;
    g_vfs.xFullPathname = x_full_pathname;
    g_vfs.xDlOpen = x_dl_open;
    g_vfs.xDlError = x_dl_error;
    g_vfs.xDlSym = x_dl_sym;
    g_vfs.xDlClose = x_dl_close;
    g_vfs.xRandomness = x_randomness;
    g_vfs.xSleep = x_sleep;
    g_vfs.xCurrentTime = x_current_time;
    g_vfs.xGetLastError = x_get_last_error;
    g_vfs.xCurrentTimeInt64 = x_current_time_int64;
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK ||
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(prepare_connection)) != SQLITE_OK) {
      throw std::runtime_error("could not register the encrypted database VFS");
    }
  });
}

}  // namespace brisvale::codec
