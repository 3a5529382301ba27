// Parsing and storing a full AMFI list (16,000 schemes) in the ledger, next to a bare
// insert of the same rows in one transaction. Run: build/bench_amfi_sync
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "ledger/open_ledger_db.h"
#include "ledger/statement.h"
#include "providers/market.h"

namespace brisvale {
namespace {

constexpr int kSchemes = 16000;

std::string generated_list() {
  std::string text =
      "Scheme Code;ISIN Div Payout/ ISIN Growth;ISIN Div Reinvestment;Scheme Name;Net Asset "
      "Value;Date\r\n\r\n";
  for (int i = 0; i < kSchemes; ++i) {
    if (i % 400 == 0) {
      text += "Open Ended Schemes(Equity Scheme - Category " + std::to_string(i / 400) +
              ")\r\n\r\nFund House " + std::to_string(i / 400) + "\r\n\r\n";
    }
    const std::string n = std::to_string(100000 + i);
    text += n + ";INF" + n + "A01;INF" + n + "B01;Scheme " + n + " - Direct Plan - Growth;" +
            std::to_string(10 + i % 900) + ".4489;14-Dec-2024\r\n";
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

void ParseAndUpsert(benchmark::State& run) {
  Ledger ledger;
  const std::string text = generated_list();
  for (auto _ : run) {
    run.PauseTiming();
    ledger.clear();
    run.ResumeTiming();
    const auto records = providers::parse_amfi_navall(text);
    ledger.state->with_db([&](ledger::Connection& db) { providers::upsert_schemes(db, records); });
  }
  run.counters["schemes"] = kSchemes;
}

void BareInsert(benchmark::State& run) {
  Ledger ledger;
  const auto records = providers::parse_amfi_navall(generated_list());
  for (auto _ : run) {
    run.PauseTiming();
    ledger.clear();
    run.ResumeTiming();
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
  run.counters["schemes"] = kSchemes;
}

BENCHMARK(ParseAndUpsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BareInsert)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisvale

BENCHMARK_MAIN();
