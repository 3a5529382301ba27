// Encrypted ledger database against plain SQLite on the same machine, same run: prints the
// time of each workload both ways and the ratio.
//
//   bench_codec [folder for the database files, default: the current folder]

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/process_memory.h"
#include "ledger/codec/cipher_vfs.h"

namespace {

using brisvale::codec::kCipherVfsName;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
constexpr int kUpdates = 1000;
constexpr int kRuns = 5;
constexpr int kScans = 10;  // per run
const char* kKey =
    "PRAGMA key = \"x'2b7e151628aed2a6abf7158809cf4f3c"
    "2b7e151628aed2a6abf7158809cf4f3c'\"";

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

struct Conn {
  Conn(const std::filesystem::path& path, bool encrypted) {
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                          encrypted ? kCipherVfsName : nullptr),
          db, "open");
    if (encrypted) exec(kKey);
    exec("PRAGMA journal_mode = DELETE; PRAGMA temp_store = MEMORY;");
  }
  ~Conn() { sqlite3_close_v2(db); }
  void exec(const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }
  sqlite3* db = nullptr;
};

// A ledger-like table: a member, a date, an amount and a note per row.
void insert_rows(const std::filesystem::path& path, bool encrypted) {
  Conn c(path, encrypted);
  c.exec(
      "CREATE TABLE tx(id INTEGER PRIMARY KEY, member INTEGER, day TEXT, amount REAL,"
      " note TEXT); BEGIN;");
  sqlite3_stmt* stmt = nullptr;
  check(sqlite3_prepare_v2(c.db, "INSERT INTO tx(member, day, amount, note) VALUES (?,?,?,?)", -1,
                           &stmt, nullptr),
        c.db, "prepare");
  std::mt19937 rng(42);
  char day[16], note[64];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(day, sizeof day, "2024-%02d-%02d", 1 + i % 12, 1 + i % 28);
    std::snprintf(note, sizeof note, "SIP instalment %d folio %u", i,
                  static_cast<unsigned>(rng() % 100000));
    sqlite3_bind_int(stmt, 1, 1 + i % 4);
    sqlite3_bind_text(stmt, 2, day, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 3, (rng() % 1000000) / 100.0);
    sqlite3_bind_text(stmt, 4, note, -1, SQLITE_TRANSIENT);
    check(sqlite3_step(stmt), c.db, "insert");
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  c.exec("COMMIT");
}

void drop_from_os_cache(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

double scan(const std::filesystem::path& path, bool encrypted) {
  Conn c(path, encrypted);
  sqlite3_stmt* stmt = nullptr;
  check(
      sqlite3_prepare_v2(c.db, "SELECT sum(amount), sum(length(note)) FROM tx", -1, &stmt, nullptr),
      c.db, "prepare");
  check(sqlite3_step(stmt), c.db, "scan");
  const double sum = sqlite3_column_double(stmt, 0);
  sqlite3_finalize(stmt);
  return sum;
}

// Single-row updates, each its own transaction, on one open connection.
class Updater {
 public:
  Updater(const std::filesystem::path& path, bool encrypted) : c_(path, encrypted) {
    check(sqlite3_prepare_v2(c_.db, "UPDATE tx SET amount = amount + 1 WHERE id = ?", -1, &stmt_,
                             nullptr),
          c_.db, "prepare");
  }
  ~Updater() { sqlite3_finalize(stmt_); }
  void update(int id) {
    sqlite3_bind_int(stmt_, 1, id);
    check(sqlite3_step(stmt_), c_.db, "update");
    sqlite3_reset(stmt_);
  }

 private:
  Conn c_;
  sqlite3_stmt* stmt_ = nullptr;
};

double millis(const std::function<void()>& body) {
  const auto start = Clock::now();
  body();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Result {
  const char* name;
  double target;
  std::vector<double> plain, cipher;
};

}  // namespace

int main(int argc, char** argv) {
  brisvale::set_up_process_memory();
  brisvale::codec::register_cipher_vfs();
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  const std::filesystem::path plain_db = dir / "bench-plain.db";
  const std::filesystem::path cipher_db = dir / "bench-cipher.db";

  Result insert{"insert 100,000 rows, one transaction", 1.3, {}, {}};
  Result cold{"full scan, new connection", 2.0, {}, {}};
  Result colder{"full scan, new connection, file out of OS cache", 2.0, {}, {}};
  Result update{"1,000 single-row update transactions", 1.3, {}, {}};

  for (int run = 0; run < kRuns; ++run) {
    // Plain and encrypted take turns at every step, and at who goes first, so that neither
    // meets a warmer machine or a quieter disk more often.
    const std::vector<bool> order = run % 2 ? std::vector{true, false} : std::vector{false, true};
    auto pick = [](Result& r, bool encrypted) -> std::vector<double>& {
      return encrypted ? r.cipher : r.plain;
    };
    for (const bool encrypted : order) {
      const auto& path = encrypted ? cipher_db : plain_db;
      std::filesystem::remove(path);
      pick(insert, encrypted).push_back(millis([&] { insert_rows(path, encrypted); }));
    }
    for (int i = 0; i < kScans; ++i) {
      for (const bool encrypted : order) {
        const auto& path = encrypted ? cipher_db : plain_db;
        pick(cold, encrypted).push_back(millis([&] { scan(path, encrypted); }));
        drop_from_os_cache(path);
        pick(colder, encrypted).push_back(millis([&] { scan(path, encrypted); }));
      }
    }
    Updater plain(plain_db, false), cipher(cipher_db, true);
    std::mt19937 rng(run);
    double plain_ms = 0, cipher_ms = 0;
    for (int i = 0; i < kUpdates; ++i) {
      const int id = 1 + static_cast<int>(rng() % kRows);
      for (const bool encrypted : order) {
        (encrypted ? cipher_ms : plain_ms) +=
            millis([&] { (encrypted ? cipher : plain).update(id); });
      }
    }
    update.plain.push_back(plain_ms);
    update.cipher.push_back(cipher_ms);
  }
  std::printf("file sizes: plain %ju bytes, encrypted %ju bytes\n",
              static_cast<std::uintmax_t>(std::filesystem::file_size(plain_db)),
              static_cast<std::uintmax_t>(std::filesystem::file_size(cipher_db)));
  std::printf("%-50s %10s %10s %7s %7s\n", "workload (median)", "plain ms", "cipher ms", "ratio",
              "target");
  for (const Result* r : {&insert, &cold, &colder, &update}) {
    const double p = median(r->plain), c = median(r->cipher);
    std::printf("%-50s %10.1f %10.1f %6.2fx %6.1fx%s\n", r->name, p, c, c / p, r->target,
                c / p > r->target ? "  MISSED" : "");
  }
  std::filesystem::remove(plain_db);
  std::filesystem::remove(cipher_db);
  return 0;
}
