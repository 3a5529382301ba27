// Vault and document store against their floors: one unlock next to one bare Argon2id
// derivation with the same costs, and storing plus exporting a 100 MB document next to `cp`.
// Prints the two ratios after the usual table.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/dispatcher.h"
#include "crypto/kdf.h"
#include "crypto/random.h"
#include "crypto/secret_bytes.h"

namespace fs = std::filesystem;
using namespace brisvale;

namespace {

class NoOpener : public Opener {
 public:
  void open_path(const fs::path&) override {}
  void open_url(const std::string&) override {}
};

// A program without a window on a throw-away data directory.
struct Bench {
  Bench() {
    std::string pattern = (fs::temp_directory_path() / "brisvale-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    data_dir = root / "com.brisvale.desktop";
    fs::create_directories(data_dir);
    state = std::make_unique<AppState>(data_dir);
    context = std::make_unique<Context>(Context{*state, runtime, opener, urls});
  }
  ~Bench() { fs::remove_all(root); }

  Json call(const std::string& name, Json args) {
    std::promise<Reply> promise;
    auto answer = promise.get_future();
    dispatch(*context, name, std::move(args), [&](Reply r) { promise.set_value(std::move(r)); });
    Reply r = answer.get();
    if (!r.ok) throw std::runtime_error(name + ": " + r.value.get<std::string>());
    return r.value;
  }

  fs::path root, data_dir;
  ServiceUrls urls = ServiceUrls::defaults();
  Runtime runtime;
  NoOpener opener;
  std::unique_ptr<AppState> state;
  std::unique_ptr<Context> context;
};

const std::string kPassword = "a benchmark password";

void BM_Argon2idDefaultCosts(benchmark::State& st) {
  const std::array<std::uint8_t, 16> salt{1, 2, 3};
  const auto secret =
      std::span(reinterpret_cast<const std::uint8_t*>(kPassword.data()), kPassword.size());
  for (auto _ : st)
    benchmark::DoNotOptimize(crypto::derive_key(secret, salt, crypto::kNewLedgerKdf));
}
BENCHMARK(BM_Argon2idDefaultCosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_VaultUnlock(benchmark::State& st) {
  Bench b;
  b.call("vault_create", {{"password", kPassword}});
  for (auto _ : st) {
    st.PauseTiming();
    b.call("vault_lock", Json::object());
    st.ResumeTiming();
    b.call("vault_unlock", {{"password", kPassword}});
  }
}
BENCHMARK(BM_VaultUnlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

fs::path hundred_mb(const fs::path& dir) {
  const fs::path file = dir / "scan.pdf";
  crypto::SecretBytes bytes(104'857'600);
  crypto::fill_random(bytes.span());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file;
}

void BM_DocStoreAndExport100MB(benchmark::State& st) {
  Bench b;
  b.call("vault_create", {{"password", kPassword}});
  const fs::path src = hundred_mb(b.root);
  for (auto _ : st) {
    const std::string id = b.call("doc_store", {{"path", src.string()}})["blob_id"];
    b.call("doc_export", {{"blobId", id}, {"dest", (b.root / "out.pdf").string()}});
    st.PauseTiming();
    b.call("doc_delete", {{"blobId", id}});
    fs::remove(b.root / "out.pdf");
    st.ResumeTiming();
  }
}
BENCHMARK(BM_DocStoreAndExport100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Cp100MB(benchmark::State& st) {
  Bench b;
  const fs::path src = hundred_mb(b.root);
  const std::string cmd = "cp '" + src.string() + "' '" + (b.root / "copy.pdf").string() + "'";
  for (auto _ : st) {
    if (std::system(cmd.c_str()) != 0) st.SkipWithError("cp failed");
    st.PauseTiming();
    fs::remove(b.root / "copy.pdf");
    st.ResumeTiming();
  }
}
BENCHMARK(BM_Cp100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

class Capture : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ms;
};

double ratio(const Capture& c, const std::string& a, const std::string& b) {
  for (const auto& [name, t] : c.ms) {
    if (name.starts_with(a)) {
      for (const auto& [other, u] : c.ms) {
        if (other.starts_with(b)) return t / u;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Capture capture;
  benchmark::RunSpecifiedBenchmarks(&capture);
  std::printf("vault_unlock / bare Argon2id: %.2fx (target at most 1.2x)\n",
              ratio(capture, "BM_VaultUnlock", "BM_Argon2idDefaultCosts"));
  std::printf("doc_store + doc_export / cp, 100 MB: %.2fx (target at most 3x)\n",
              ratio(capture, "BM_DocStoreAndExport100MB", "BM_Cp100MB"));
  benchmark::Shutdown();
}
