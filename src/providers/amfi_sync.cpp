#include <sqlite3.h>

#include "core/utf8.h"
#include "core/command_error.h"
#include "core/statement.h"
#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"

namespace brisvale::providers {
namespace {

// A daily list repeats every scheme with a new NAV: for a scheme whose description is
// unchanged only the two NAV columns are written (no index entry moves), and a scheme with
// nothing new is not written at all. A new scheme is inserted.
constexpr const char* kInsertOrNav =
    "INSERT INTO mf_schemes(code,name,isin_growth,isin_reinv,nav,nav_date,category) "
    "VALUES(?1,?2,?3,?4,?5,?6,?7) "
    "ON CONFLICT(code) DO UPDATE SET nav=excluded.nav, nav_date=excluded.nav_date "
    "WHERE name IS excluded.name AND isin_growth IS excluded.isin_growth "
    "AND isin_reinv IS excluded.isin_reinv AND category IS excluded.category "
    "AND (nav IS NOT excluded.nav OR nav_date IS NOT excluded.nav_date)";
// Run only when the first wrote nothing: a scheme whose name, ISINs or category changed.
constexpr const char* kUpdateDescription =
    "INSERT INTO mf_schemes(code,name,isin_growth,isin_reinv,nav,nav_date,category) "
    "VALUES(?1,?2,?3,?4,?5,?6,?7) "
    "ON CONFLICT(code) DO UPDATE SET name=excluded.name, isin_growth=excluded.isin_growth, "
    "isin_reinv=excluded.isin_reinv, nav=excluded.nav, nav_date=excluded.nav_date, "
    "category=excluded.category "
    "WHERE name IS NOT excluded.name OR isin_growth IS NOT excluded.isin_growth "
    "OR isin_reinv IS NOT excluded.isin_reinv OR category IS NOT excluded.category";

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
  ledger::Statement nav = ledger::prepare(db, kInsertOrNav);
  ledger::Statement description = ledger::prepare(db, kUpdateDescription);
  for (const auto& record : records) {
    bind_record(nav.get(), record);
    step_done(db, nav.get());
    if (sqlite3_changes(db) != 0) continue;
    bind_record(description.get(), record);
    step_done(db, description.get());
  }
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
