#include <sqlite3.h>

#include "app/utf8.h"
#include "app/command_error.h"
#include "ledger/statement.h"
#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"

namespace brisvale::providers {
namespace {

constexpr const char* kUpsert =
    "INSERT INTO mf_schemes(code,name,isin_growth,isin_reinv,nav,nav_date,category) "
    "VALUES(?1,?2,?3,?4,?5,?6,?7)\n"
    "                     ON CONFLICT(code) DO UPDATE SET name=excluded.name, "
    "isin_growth=excluded.isin_growth,\n"
    "                     isin_reinv=excluded.isin_reinv, nav=excluded.nav, "
    "nav_date=excluded.nav_date, category=excluded.category";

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
                      SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(stmt, index);
  }
}

}  // namespace

void upsert_schemes(const ledger::Connection& connection,
                    const std::vector<SchemeRecord>& records) {
  sqlite3* db = connection.get();
  Transaction transaction(db);
  ledger::Statement stmt = ledger::prepare(db, kUpsert);
  sqlite3_stmt* raw = stmt.get();
  for (const auto& record : records) {
    sqlite3_reset(raw);
    bind_text(raw, 1, record.code);
    bind_text(raw, 2, record.name);
    bind_text(raw, 3, record.isin_growth);
    bind_text(raw, 4, record.isin_reinv);
    if (record.nav) {
      sqlite3_bind_double(raw, 5, *record.nav);
    } else {
      sqlite3_bind_null(raw, 5);
    }
    bind_text(raw, 6, record.nav_date);
    bind_text(raw, 7, record.category);
    if (int rc = sqlite3_step(raw); rc != SQLITE_DONE) {
      throw CommandError(ledger::error_text(db, rc));
    }
  }
  stmt.reset();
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
