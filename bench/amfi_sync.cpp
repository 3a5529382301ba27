// Parsing and storing a full AMFI list (16,000 schemes) in the ledger, first into an empty
// table and then as the daily re-sync where every scheme is known (every NAV new, and with a
// fifth of the schemes unchanged as on a weekend), each next to a bare insert of the same rows
// in one transaction, timed in alternation. Run: build/bench_amfi_sync [rounds]
#include <sodium.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "core/process_memory.h"
#include "interleave.h"
#include "ledger/open_ledger_db.h"
#include "core/statement.h"
#include "providers/market.h"

namespace brisvale {
namespace {

constexpr int kSchemes = 16000;

// A generated list; `day` moves every NAV and the date, as the next day's list does, except
// for every `still`-th scheme, which keeps day 0's (0: none keeps it).
std::string generated_list(int day, int still = 0) {
  std::string text =
      "Scheme Code;ISIN Div Payout/ ISIN Growth;ISIN Div Reinvestment;Scheme Name;Net Asset "
      "Value;Date\r\n\r\n";
  for (int i = 0; i < kSchemes; ++i) {
    if (i % 400 == 0) {
      text += "Open Ended Schemes(Equity Scheme - Category " + std::to_string(i / 400) +
              ")\r\n\r\nFund House " + std::to_string(i / 400) + "\r\n\r\n";
    }
    const std::string n = std::to_string(100000 + i);
    const int d = still > 0 && i % still == 0 ? 0 : day;
    text += n + ";INF" + n + "A01;INF" + n + "B01;Scheme " + n + " - Direct Plan - Growth;" +
            std::to_string(10 + i % 900 + d) + ".4489;" + std::to_string(14 + d) +
            "-Dec-2024\r\n";
  }
  return text;
}

struct Ledger {
  Ledger() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amfi-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    state = std::make_unique<AppState>(dir);
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
    std::array<std::uint8_t, SecretKey::kSize> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    ledger::open_ledger_db(*state, SecretKey(std::span<const std::uint8_t, 32>(bytes)));
  }
  ~Ledger() {
    state.reset();
    std::filesystem::remove_all(dir);
  }
  void clear() {
    state->with_db(
        [](ledger::Connection& db) { ledger::exec(db.get(), "DELETE FROM mf_schemes"); });
  }
  std::filesystem::path dir;
  std::unique_ptr<AppState> state;
};

void bare_insert(Ledger& ledger, const std::vector<providers::SchemeRecord>& records) {
  ledger.state->with_db([&](ledger::Connection& db) {
    sqlite3* h = db.get();
    ledger::exec(h, "BEGIN");
    ledger::Statement stmt =
        ledger::prepare(h, "INSERT INTO mf_schemes VALUES(?1,?2,?3,?4,?5,?6,?7)");
    for (const auto& r : records) {
      sqlite3_reset(stmt.get());
      sqlite3_bind_text(stmt.get(), 1, r.code.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(stmt.get(), 2, r.name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(stmt.get(), 3, r.isin_growth->c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(stmt.get(), 4, r.isin_reinv->c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_double(stmt.get(), 5, *r.nav);
      sqlite3_bind_text(stmt.get(), 6, r.nav_date->c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(stmt.get(), 7, r.category->c_str(), -1, SQLITE_STATIC);
      sqlite3_step(stmt.get());
    }
    stmt.reset();
    ledger::exec(h, "COMMIT");
  });
}

}  // namespace
}  // namespace brisvale

int main(int argc, char** argv) {
  using namespace brisvale;
  set_up_process_memory();
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  const std::string first_day = generated_list(0);
  const std::string next_day = generated_list(1);  // every scheme again, each with a new NAV
  const std::string weekend = generated_list(1, 5);  // a fifth of the schemes unchanged
  const auto records = providers::parse_amfi_navall(first_day);

  Ledger first, resync, partial, bare;
  auto store = [](Ledger& l, const std::string& text) {
    const auto parsed = providers::parse_amfi_navall(text);
    l.state->with_db([&](ledger::Connection& db) { providers::upsert_schemes(db, parsed); });
  };
  store(resync, first_day);
  store(partial, first_day);
  bool flip = false, partial_flip = false;
  bench::Timed first_sync{"AMFI list into an empty table (parse + store)",
                          [&] { store(first, first_day); }, [&] { first.clear(); }};
  // Alternates between two days' lists, so every run changes every scheme's NAV.
  bench::Timed daily{"daily re-sync, every scheme known (parse + store)", [&] {
                       store(resync, flip ? first_day : next_day);
                       flip = !flip;
                     }};
  // Between day 0 and the weekend list: four fifths of the NAVs move each run, a fifth do not.
  bench::Timed some_unchanged{"daily re-sync, a fifth unchanged (parse + store)", [&] {
                                store(partial, partial_flip ? first_day : weekend);
                                partial_flip = !partial_flip;
                              }};
  bench::Timed bare_run{"bare insert of the same rows into an empty table",
                        [&] { bare_insert(bare, records); }, [&] { bare.clear(); }};
  bench::interleave({&first_sync, &daily, &some_unchanged, &bare_run}, rounds);
  std::printf("%d schemes, median of %d interleaved rounds\n", kSchemes, rounds);
  bench::print_ratio(first_sync, bare_run, "at most 1.5x");
  bench::print_ratio(daily, bare_run, "at most 1.5x");
  bench::print_ratio(some_unchanged, bare_run, "at most 1.5x");
  return 0;
}
