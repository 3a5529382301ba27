#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/utf8.h"
#include "core/command_error.h"
#include "core/statement.h"
#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"

namespace brisvale::providers {
namespace {

// A daily list repeats every scheme. The table is read once and each listed scheme compared
// with its stored row: an unchanged scheme (a weekend, a closed fund) is not written at all,
// one whose description is unchanged has only its two NAV columns written (no index entry
// moves), one whose name, ISINs or category changed is rewritten whole, and a new one is
// inserted.
constexpr const char* kStored =
    "SELECT code,name,isin_growth,isin_reinv,nav,nav_date,category,rowid FROM mf_schemes";
constexpr const char* kInsert =
    "INSERT INTO mf_schemes(code,name,isin_growth,isin_reinv,nav,nav_date,category) "
    "VALUES(?1,?2,?3,?4,?5,?6,?7)";
// By the row's own id, read with the table: no lookup of the code in its index per scheme.
constexpr const char* kUpdateNav = "UPDATE mf_schemes SET nav=?1, nav_date=?2 WHERE rowid=?3";
constexpr const char* kUpdateDescription =
    "UPDATE mf_schemes SET name=?2, isin_growth=?3, isin_reinv=?4, nav=?5, nav_date=?6, "
    "category=?7 WHERE code=?1";

// Rolls back unless committed, and not when the connection is already out of the
// transaction; the outcome of the rollback is not reported.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { ledger::exec(db_, "BEGIN DEFERRED"); }
  ~Transaction() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() { ledger::exec(db_, "COMMIT"); }

 private:
  sqlite3* db_;
};

std::int64_t pragma_value(sqlite3* db, const char* sql) {
  ledger::Statement stmt = ledger::prepare(db, sql);
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) throw CommandError(ledger::error_text(db, SQLITE_ERROR));
  return sqlite3_column_int64(stmt.get(), 0);
}

// The page cache made large enough for the whole ledger while the sync runs, up to a bound,
// and given back after. With the usual cache, the pages the table is read through are dropped
// again before the rows on them are written, and the written ones spill to the file before the
// commit: each page is then decrypted and written twice.
class RoomyCache {
 public:
  static constexpr std::int64_t kMostPages = 16384;  // 64 MiB of 4 KiB pages
  explicit RoomyCache(sqlite3* db) : db_(db), was_(pragma_value(db, "PRAGMA cache_size")) {
    const std::int64_t pages = pragma_value(db, "PRAGMA page_count") + 64;
    const std::int64_t page_size = pragma_value(db, "PRAGMA page_size");
    const std::int64_t had = was_ >= 0 ? was_ : -was_ * 1024 / page_size;
    if (pages > had) set(std::min(pages, kMostPages));
  }
  ~RoomyCache() {
    try {
      set(was_);
    } catch (const CommandError&) {
      // Only the cache's size stays larger; nothing stored depends on it.
    }
  }
  RoomyCache(const RoomyCache&) = delete;
  RoomyCache& operator=(const RoomyCache&) = delete;

 private:
  void set(std::int64_t value) {
    ledger::exec(db_, ("PRAGMA cache_size = " + std::to_string(value)).c_str());
  }
  sqlite3* db_;
  std::int64_t was_;  // as the pragma gave it: pages, or KiB when negative
};

void bind_text(sqlite3_stmt* stmt, int index, const std::optional<std::string>& value) {
  if (value) {
    sqlite3_bind_text(stmt, index, value->data(), static_cast<int>(value->size()),
                      SQLITE_STATIC);  // the records outlive each step
  } else {
    sqlite3_bind_null(stmt, index);
  }
}

// A scheme's stored columns as one byte string, its description first, so that "unchanged" is
// one comparison of two strings and "only the NAV moved" one comparison of their beginnings.
struct Packed {
  std::string bytes;
  std::size_t description_size = 0;
  sqlite3_int64 rowid = 0;  // of the stored row
};

void pack_text(std::string& out, const char* text, std::size_t size) {
  const auto n = static_cast<std::uint32_t>(size);
  out.push_back('\1');
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
  out.append(text, size);
}
void pack_text(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    pack_text(out, text->data(), text->size());
  } else {
    out.push_back('\0');
  }
}
void pack_nav(std::string& out, std::optional<double> nav) {
  if (!nav) {
    out.push_back('\0');
    return;
  }
  const double value = *nav == 0 ? 0.0 : *nav;  // -0.0 is the same NAV
  out.push_back('\1');
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void pack(Packed& out, const SchemeRecord& r) {
  out.bytes.clear();
  pack_text(out.bytes, r.name.data(), r.name.size());
  pack_text(out.bytes, r.isin_growth);
  pack_text(out.bytes, r.isin_reinv);
  pack_text(out.bytes, r.category);
  out.description_size = out.bytes.size();
  pack_nav(out.bytes, r.nav);
  pack_text(out.bytes, r.nav_date);
}

void pack_column(std::string& out, sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) {
    out.push_back('\0');
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  pack_text(out, text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Every stored scheme, packed as pack() does a listed one, in the table's order. A day's list
// names its schemes in the order the first list stored them, so the row after the last one
// found is tried first; the index by code is built only when that guess misses (a new scheme,
// a list in another order), and a list that keeps its order is matched without hashing a code.
class StoredSchemes {
 public:
  explicit StoredSchemes(sqlite3* db) {
    {
      ledger::Statement count = ledger::prepare(db, "SELECT count(*) FROM mf_schemes");
      if (sqlite3_step(count.get()) == SQLITE_ROW) {
        rows_.reserve(static_cast<std::size_t>(sqlite3_column_int64(count.get(), 0)));
      }
    }
    ledger::Statement stmt = ledger::prepare(db, kStored);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      Row& row = rows_.emplace_back();
      const auto* code = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
      row.code.assign(code != nullptr ? code : "",
                      static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
      Packed& packed = row.packed;
      for (int column : {1, 2, 3, 6}) pack_column(packed.bytes, stmt.get(), column);
      packed.description_size = packed.bytes.size();
      pack_nav(packed.bytes, sqlite3_column_type(stmt.get(), 4) == SQLITE_NULL
                                 ? std::nullopt
                                 : std::optional<double>(sqlite3_column_double(stmt.get(), 4)));
      pack_column(packed.bytes, stmt.get(), 5);
      packed.rowid = sqlite3_column_int64(stmt.get(), 7);
    }
    if (rc != SQLITE_DONE) throw CommandError(ledger::error_text(db, rc));
  }

  // The stored row of a code, or null when the table did not hold it.
  Packed* find(std::string_view code) {
    if (next_ < rows_.size() && rows_[next_].code == code) return &rows_[next_++].packed;
    if (!indexed_) {
      by_code_.reserve(rows_.size());
      for (std::size_t i = 0; i < rows_.size(); ++i) by_code_.emplace(rows_[i].code, i);
      indexed_ = true;
    }
    const auto found = by_code_.find(code);
    if (found == by_code_.end()) return nullptr;
    next_ = found->second + 1;
    return &rows_[found->second].packed;
  }

 private:
  struct Row {
    std::string code;
    Packed packed;
  };
  std::vector<Row> rows_;  // never grows once read: the index's keys point into it
  std::unordered_map<std::string_view, std::size_t> by_code_;
  bool indexed_ = false;
  std::size_t next_ = 0;
};

void bind_record(sqlite3_stmt* stmt, const SchemeRecord& record) {
  sqlite3_reset(stmt);
  sqlite3_bind_text(stmt, 1, record.code.data(), static_cast<int>(record.code.size()),
                    SQLITE_STATIC);
  sqlite3_bind_text(stmt, 2, record.name.data(), static_cast<int>(record.name.size()),
                    SQLITE_STATIC);
  bind_text(stmt, 3, record.isin_growth);
  bind_text(stmt, 4, record.isin_reinv);
  if (record.nav) {
    sqlite3_bind_double(stmt, 5, *record.nav);
  } else {
    sqlite3_bind_null(stmt, 5);
  }
  bind_text(stmt, 6, record.nav_date);
  bind_text(stmt, 7, record.category);
}

void bind_nav(sqlite3_stmt* stmt, const SchemeRecord& record, sqlite3_int64 rowid) {
  sqlite3_reset(stmt);
  if (record.nav) {
    sqlite3_bind_double(stmt, 1, *record.nav);
  } else {
    sqlite3_bind_null(stmt, 1);
  }
  bind_text(stmt, 2, record.nav_date);
  sqlite3_bind_int64(stmt, 3, rowid);
}

void step_done(sqlite3* db, sqlite3_stmt* stmt) {
  if (int rc = sqlite3_step(stmt); rc != SQLITE_DONE) {
    throw CommandError(ledger::error_text(db, rc));
  }
}

// Inserts a scheme the table did not hold when the sync began; false when the list already
// inserted its code on an earlier line (nothing is written then).
bool inserted(sqlite3* db, sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return true;
  const int code = sqlite3_extended_errcode(db);
  if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) return false;
  throw CommandError(ledger::error_text(db, rc));
}

}  // namespace

void upsert_schemes(const ledger::Connection& connection,
                    const std::vector<SchemeRecord>& records) {
  sqlite3* db = connection.get();
  const RoomyCache cache(db);
  Transaction transaction(db);
  StoredSchemes stored(db);
  ledger::Statement insert = ledger::prepare(db, kInsert);
  ledger::Statement nav = ledger::prepare(db, kUpdateNav);
  ledger::Statement description = ledger::prepare(db, kUpdateDescription);
  Packed listed;
  for (const auto& record : records) {
    Packed* const known = stored.find(record.code);
    if (known == nullptr) {
      bind_record(insert.get(), record);
      if (inserted(db, insert.get())) continue;
      // A code listed twice: the later line is written whole.
      bind_record(description.get(), record);
      step_done(db, description.get());
      continue;
    }
    pack(listed, record);
    Packed& row = *known;
    if (listed.bytes == row.bytes) continue;
    const bool same_description =
        listed.description_size == row.description_size &&
        std::string_view(listed.bytes).substr(0, listed.description_size) ==
            std::string_view(row.bytes).substr(0, row.description_size);
    if (same_description) {
      bind_nav(nav.get(), record, row.rowid);
      step_done(db, nav.get());
    } else {
      bind_record(description.get(), record);
      step_done(db, description.get());
    }
    listed.rowid = row.rowid;
    std::swap(row, listed);  // a later line for the code compares with this one
  }
  insert.reset();
  nav.reset();
  description.reset();
  transaction.commit();
}

std::size_t amfi_sync(AppState& state, const HttpClient& client, const ServiceUrls& urls,
                      const std::optional<std::string>& opening) {
  std::optional<std::string> text;
  std::string last_failure;
  for (const std::string& host : {urls.amfi_portal, urls.amfi_www}) {
    const std::string url = host + "/spages/NAVAll.txt";
    try {
      HttpResponse reply = client.get(url);
      if (reply.status < 200 || reply.status > 299) {
        last_failure = "AMFI returned " + status_text(reply.status);
        continue;
      }
      text = to_valid_utf8(reply.body);
      break;
    } catch (const HttpError& error) {
      last_failure = request_failure_text(error, url);
    }
  }
  if (!text) throw CommandError("Couldn't reach AMFI: " + last_failure);

  const auto records = parse_amfi_navall(*text);
  if (records.empty()) throw CommandError("AMFI file had no schemes; the format may have changed");
  state.with_db(opening, [&](ledger::Connection& db) { upsert_schemes(db, records); });
  return records.size();
}

Json market_amfi_sync(Context& ctx, const Args& args) {
  return amfi_sync(ctx.state, market_client(), ctx.urls, args.optional<std::string>("ledger"));
}

}  // namespace brisvale::providers
