// Prints how much the SQL bridge costs next to bare SQLite on the same ledger file, each
// pair timed in alternation: db_query of 10,000 rows x 10 columns, reply text included,
// against a bare sqlite3_step loop, and db_batch of 1,000 inserts against the same inserts
// in one bare transaction; a 1-row query right after a 30,000-row one against the same query
// after a 1-row one, after the same 30,000 rows read by a bare loop, and after 32 MB of
// memory touched by a plain loop that runs no code of SQLite's or ours.
#include <sodium.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/process_memory.h"
#include "state/context.h"
#include "app/dispatcher.h"
#include "ledger/commands.h"
#include "ledger/open_ledger_db.h"
#include "interleave.h"
#include "core/statement.h"

namespace {

using namespace brisvale;
using Clock = std::chrono::steady_clock;

class NoOpener : public Opener {
 public:
  void open_path(const std::filesystem::path&) override {}
  void open_url(const std::string&) override {}
};

}  // namespace

int main() {
  set_up_process_memory();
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
    bench::Timed bridge_query{"db_query 10,000 x 10, reply text included", [&] {
                                wire_bytes = to_wire(ledger::db_query(ctx, query_reader)).size();
                              }};
    bench::Timed query_only{"db_query 10,000 x 10, reply value only",
                            [&] { ledger::db_query(ctx, query_reader); }};
    bench::Timed bare_query{"bare sqlite3_step loop reading every column", [&] {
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
    }};

    // A one-row query timed right after a 30,000-row one, against the same query alone: the
    // large reply must leave nothing behind that the small one pays for. The large one reads no
    // table, so the small one's pages stay in the page cache either way.
    const Json big_args = {
        {"sql",
         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 30000) "
         "SELECT x AS a, x * 1.25 AS b, 'name ' || x AS c, x * 1000003 AS d, x / 7.0 AS e, "
         "'2024-01-' || (x % 18 + 10) AS f, x % 5 AS g, 'HDFC Flexi Cap Fund - Direct Growth' "
         "AS h, x * 0.01 AS i, NULL AS j FROM n"},
        {"params", Json::array()}};
    const Args big_reader(big_args, "db_query");
    const Json small_args = {{"sql", "SELECT * FROM bench WHERE rowid = ?1"},
                             {"params", Json::array({5000})}};
    const Args small_reader(small_args, "db_query");
    bench::Timed small_after_big{"1-row query right after a 30,000-row one", [] {}};
    bench::Timed small_alone{"1-row query after a 1-row one", [] {}};
    // The same 30,000 rows stepped by a bare loop and not written anywhere: what any large
    // read costs the next small query in cold caches, before the bridge's reply adds to it.
    bench::Timed small_after_bare{"1-row query right after 30,000 rows read bare", [] {}};
    // The CPU caches emptied by a plain loop over memory the query never uses: what cold caches
    // alone cost the small query, with the same instructions run and no page fault.
    bench::Timed small_after_touch{"1-row query right after 32 MB touched", [] {}};
    std::vector<char> unrelated(32u << 20, 1);
    auto touch_unrelated = [&] {
      for (std::size_t i = 0; i < unrelated.size(); i += 64) ++unrelated[i];
    };
    const std::string big_sql = big_args["sql"].get<std::string>();
    auto read_big_bare = [&] {
      state.with_db([&](ledger::Connection& conn) {
        ledger::Statement stmt = ledger::prepare(conn.get(), big_sql);
        std::size_t sink = 0;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
          for (int c = 0; c < 10; ++c) {
            if (sqlite3_column_type(stmt.get(), c) == SQLITE_TEXT) {
              sink += sqlite3_column_bytes(stmt.get(), c);
            }
          }
        }
        if (sink == 42) std::puts("");
      });
    };
    auto time_small = [&](bench::Timed& into) {
      const auto start = Clock::now();
      to_wire(ledger::db_query(ctx, small_reader));
      into.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };

    Json statements = Json::array();
    for (int i = 0; i < 1000; ++i) {
      statements.push_back(
          {{"sql", "INSERT INTO sink (member_id, date, units, note) VALUES (?1, ?2, ?3, ?4)"},
           {"params", Json::array({i % 4, "2024-04-01", i * 1.5, "SIP instalment"})}});
    }
    const Json batch_args = {{"statements", statements}};
    const Args batch_reader(batch_args, "db_batch");
    bench::Timed bridge_batch{"db_batch 1,000 inserts",
                              [&] { ledger::db_batch(ctx, batch_reader); }};
    auto bare_batch = [&](bool prepare_each) {
      state.with_db([&](ledger::Connection& conn) {
        sqlite3* db = conn.get();
        ledger::exec(db, "BEGIN");
        const char* sql = "INSERT INTO sink (member_id, date, units, note) VALUES (?1, ?2, ?3, ?4)";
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
    };
    bench::Timed bare_batch_once{"bare inserts, one prepared statement",
                                 [&] { bare_batch(false); }};
    bench::Timed bare_batch_each{"bare inserts, prepared per insert", [&] { bare_batch(true); }};
    bench::interleave({&bridge_query, &query_only, &bare_query}, 25);
    bench::interleave({&bridge_batch, &bare_batch_once, &bare_batch_each}, 25);
    for (int i = 0; i < 400; ++i) {
      to_wire(ledger::db_query(ctx, small_reader));
      time_small(small_alone);
      to_wire(ledger::db_query(ctx, big_reader));
      time_small(small_after_big);
      read_big_bare();
      time_small(small_after_bare);
      touch_unrelated();
      time_small(small_after_touch);
    }

    std::printf("ledger file: %s\n", (dir / ledger::kLedgerFileName).c_str());
    std::printf("median of 25 interleaved rounds\n");
    bench::print_ratio(bridge_query, bare_query, "at most 2x");
    bench::print_ratio(query_only, bare_query);
    std::printf("%-46s %zu bytes\n", "  reply size", wire_bytes);
    bench::print_ratio(small_after_big, small_alone, "at most 2x");
    bench::print_ratio(small_after_bare, small_alone);
    bench::print_ratio(small_after_big, small_after_bare);
    bench::print_ratio(small_after_touch, small_alone);
    bench::print_ratio(bridge_batch, bare_batch_once);
    bench::print_ratio(bridge_batch, bare_batch_each);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
