// Prints how much the SQL bridge costs next to bare SQLite on the same ledger file:
// db_query of 10,000 rows x 10 columns against a bare sqlite3_step loop, and db_batch of
// 1,000 inserts against the same inserts in one bare transaction.
#include <sodium.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/context.h"
#include "app/dispatcher.h"
#include "ledger/commands.h"
#include "ledger/open_ledger_db.h"
#include "ledger/statement.h"

namespace {

using namespace brisvale;
using Clock = std::chrono::steady_clock;

class NoOpener : public Opener {
 public:
  void open_path(const std::filesystem::path&) override {}
  void open_url(const std::string&) override {}
};

// Fastest of `runs` calls in milliseconds (after one warm-up call): the least disturbed by
// other work on a shared machine.
double best_ms(int runs, const std::function<void()>& body) {
  body();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times.front();
}

void row(const char* what, double bridge, double bare) {
  std::printf("%-46s %9.2f ms  bare %9.2f ms  ratio %5.2f\n", what, bridge, bare,
              bridge / bare);
}

}  // namespace

int main() {
  if (sodium_init() < 0) return 1;
  std::string pattern = (std::filesystem::temp_directory_path() / "brisvale-bench-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(pattern.data());
  {
    AppState state(dir);
    Runtime runtime;
    NoOpener opener;
    const ServiceUrls urls = ServiceUrls::defaults();
    Context ctx{state, runtime, opener, urls};
    std::array<std::uint8_t, SecretKey::kSize> raw{};
    randombytes_buf(raw.data(), raw.size());
    ledger::open_ledger_db(state, SecretKey(std::span<const std::uint8_t, 32>(raw)));

    state.with_db([](ledger::Connection& conn) {
      ledger::exec(conn.get(),
                   "CREATE TABLE bench (a INTEGER, b REAL, c TEXT, d INTEGER, e REAL, f TEXT, "
                   "g INTEGER, h TEXT, i REAL, j TEXT);"
                   "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10000) "
                   "INSERT INTO bench SELECT x, x * 1.25, 'name ' || x, x * 1000003, x / 7.0, "
                   "'2024-01-' || (x % 28 + 10), x % 5, 'HDFC Flexi Cap Fund - Direct Growth', "
                   "x * 0.01, NULL FROM n;"
                   "CREATE TABLE sink (id INTEGER PRIMARY KEY, member_id INTEGER, date TEXT, "
                   "units REAL, note TEXT);");
    });
    const char* kQuery = "SELECT * FROM bench";

    const Json query_args = {{"sql", kQuery}, {"params", Json::array()}};
    const Args query_reader(query_args, "db_query");
    std::size_t wire_bytes = 0;
    const double bridge_query = best_ms(25, [&] { ledger::db_query(ctx, query_reader); });
    const double bridge_query_wire = best_ms(25, [&] {
      wire_bytes = to_wire(ledger::db_query(ctx, query_reader)).size();
    });
    const double bare_query = best_ms(25, [&] {
      state.with_db([&](ledger::Connection& conn) {
        ledger::Statement stmt = ledger::prepare(conn.get(), kQuery);
        std::size_t sink = 0;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
          for (int c = 0; c < 10; ++c) {
            switch (sqlite3_column_type(stmt.get(), c)) {
              case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt.get(), c); break;
              case SQLITE_FLOAT: sink += sqlite3_column_double(stmt.get(), c) > 0; break;
              case SQLITE_TEXT: sink += sqlite3_column_bytes(stmt.get(), c); break;
              default: break;
            }
          }
        }
        if (sink == 42) std::puts("");
      });
    });

    Json statements = Json::array();
    for (int i = 0; i < 1000; ++i) {
      statements.push_back(
          {{"sql", "INSERT INTO sink (member_id, date, units, note) VALUES (?1, ?2, ?3, ?4)"},
           {"params", Json::array({i % 4, "2024-04-01", i * 1.5, "SIP instalment"})}});
    }
    const Json batch_args = {{"statements", statements}};
    const Args batch_reader(batch_args, "db_batch");
    const double bridge_batch = best_ms(25, [&] { ledger::db_batch(ctx, batch_reader); });
    auto bare_batch = [&](bool prepare_each) {
      return best_ms(25, [&] {
        state.with_db([&](ledger::Connection& conn) {
          sqlite3* db = conn.get();
          ledger::exec(db, "BEGIN");
          const char* sql =
              "INSERT INTO sink (member_id, date, units, note) VALUES (?1, ?2, ?3, ?4)";
          ledger::Statement stmt = ledger::prepare(db, sql);
          for (int i = 0; i < 1000; ++i) {
            if (prepare_each) stmt = ledger::prepare(db, sql);
            sqlite3_bind_int64(stmt.get(), 1, i % 4);
            sqlite3_bind_text(stmt.get(), 2, "2024-04-01", -1, SQLITE_STATIC);
            sqlite3_bind_double(stmt.get(), 3, i * 1.5);
            sqlite3_bind_text(stmt.get(), 4, "SIP instalment", -1, SQLITE_STATIC);
            sqlite3_step(stmt.get());
            sqlite3_reset(stmt.get());
          }
          ledger::exec(db, "COMMIT");
        });
      });
    };
    const double bare_batch_once = bare_batch(false);
    const double bare_batch_each = bare_batch(true);

    std::printf("ledger file: %s\n", (dir / ledger::kLedgerFileName).c_str());
    row("db_query 10,000 x 10 (JSON values)", bridge_query, bare_query);
    row("db_query 10,000 x 10 (+ reply text)", bridge_query_wire, bare_query);
    std::printf("%-46s %zu bytes\n", "  reply size", wire_bytes);
    row("db_batch 1,000 inserts vs one prepared insert", bridge_batch, bare_batch_once);
    row("db_batch 1,000 inserts vs prepare per insert", bridge_batch, bare_batch_each);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
