#include <sqlite3.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "app/utf8.h"
#include "app/command_error.h"
#include "ledger/statement.h"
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
    "SELECT code,name,isin_growth,isin_reinv,nav,nav_date,category FROM mf_schemes";
constexpr const char* kInsert =
    "INSERT INTO mf_schemes(code,name,isin_growth,isin_reinv,nav,nav_date,category) "
    "VALUES(?1,?2,?3,?4,?5,?6,?7)";
constexpr const char* kUpdateNav = "UPDATE mf_schemes SET nav=?5, nav_date=?6 WHERE code=?1";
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

void bind_text(sqlite3_stmt* stmt, int index, const std::optional<std::string>& value) {
  if (value) {
    sqlite3_bind_text(stmt, index, value->data(), static_cast<int>(value->size()),
                      SQLITE_STATIC);  // the records outlive each step
  } else {
    sqlite3_bind_null(stmt, index);
  }
}

std::optional<std::string> text_column(sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Every stored scheme by code, as the list would describe it.
std::unordered_map<std::string, SchemeRecord> stored_schemes(sqlite3* db) {
  std::unordered_map<std::string, SchemeRecord> stored;
  ledger::Statement stmt = ledger::prepare(db, kStored);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    SchemeRecord row{
        .code = text_column(stmt.get(), 0).value_or(""),
        .name = text_column(stmt.get(), 1).value_or(""),
        .isin_growth = text_column(stmt.get(), 2),
        .isin_reinv = text_column(stmt.get(), 3),
        .nav = std::nullopt,
        .nav_date = text_column(stmt.get(), 5),
        .category = text_column(stmt.get(), 6),
    };
    if (sqlite3_column_type(stmt.get(), 4) != SQLITE_NULL) row.nav = sqlite3_column_double(stmt.get(), 4);
    std::string code = row.code;
    stored.insert_or_assign(std::move(code), std::move(row));
  }
  if (rc != SQLITE_DONE) throw CommandError(ledger::error_text(db, rc));
  return stored;
}

bool same_description(const SchemeRecord& a, const SchemeRecord& b) {
  return a.name == b.name && a.isin_growth == b.isin_growth && a.isin_reinv == b.isin_reinv &&
         a.category == b.category;
}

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

void step_done(sqlite3* db, sqlite3_stmt* stmt) {
  if (int rc = sqlite3_step(stmt); rc != SQLITE_DONE) {
    throw CommandError(ledger::error_text(db, rc));
  }
}

}  // namespace

void upsert_schemes(const ledger::Connection& connection,
                    const std::vector<SchemeRecord>& records) {
  sqlite3* db = connection.get();
  Transaction transaction(db);
  auto stored = stored_schemes(db);
  ledger::Statement insert = ledger::prepare(db, kInsert);
  ledger::Statement nav = ledger::prepare(db, kUpdateNav);
  ledger::Statement description = ledger::prepare(db, kUpdateDescription);
  for (const auto& record : records) {
    sqlite3_stmt* write = insert.get();
    if (auto known = stored.find(record.code); known == stored.end()) {
      stored.emplace(record.code, record);  // a code listed twice: the later line updates it
    } else {
      SchemeRecord& row = known->second;
      const bool same_nav = row.nav == record.nav && row.nav_date == record.nav_date;
      if (same_nav && same_description(row, record)) continue;
      write = same_description(row, record) ? nav.get() : description.get();
      row = record;
    }
    bind_record(write, record);
    step_done(db, write);
  }
  insert.reset();
  nav.reset();
  description.reset();
  transaction.commit();
}

std::size_t amfi_sync(AppState& state, const HttpClient& client, const ServiceUrls& urls) {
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
  state.with_db([&](ledger::Connection& db) { upsert_schemes(db, records); });
  return records.size();
}

Json market_amfi_sync(Context& ctx, const Args&) {
  return amfi_sync(ctx.state, market_client(), ctx.urls);
}

}  // namespace brisvale::providers
