// Vault and document store against their floors, timed in alternation: one unlock next to
// one bare Argon2id derivation with the same costs, and storing plus exporting a 100 MB
// document next to sealing and opening the same bytes in memory, next to `cp`, and next to
// the same sealing with the sealed bytes written and flushed to the disk.
// Run: build/bench_vault_bench [rounds]
#include <openssl/evp.h>
#include <sodium.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>

#include "core/process_memory.h"
#include "app/dispatcher.h"
#include "interleave.h"
#include "crypto/kdf.h"
#include "crypto/random.h"
#include "core/secret_bytes.h"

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

std::vector<std::uint8_t> random_bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  crypto::fill_random(bytes);
  return bytes;
}

fs::path write_file(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// The same XChaCha20-Poly1305 bytes sealed and opened whole in memory, by libsodium and by
// OpenSSL's ChaCha20-Poly1305 under the HChaCha20 subkey; the faster is the floor.
void memory_seal_open_sodium(const std::vector<std::uint8_t>& plain, std::vector<std::uint8_t>& box,
                             std::vector<std::uint8_t>& back, const std::uint8_t* key) {
  std::uint8_t nonce[24];
  randombytes_buf(nonce, sizeof nonce);
  crypto_aead_xchacha20poly1305_ietf_encrypt_detached(box.data(), box.data() + plain.size(),
                                                      nullptr, plain.data(), plain.size(), nullptr,
                                                      0, nullptr, nonce, key);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(back.data(), nullptr, box.data(),
                                                          plain.size(), box.data() + plain.size(),
                                                          nullptr, 0, nonce, key) != 0) {
    throw std::runtime_error("sodium open failed");
  }
}

void memory_seal_open_openssl(const std::vector<std::uint8_t>& plain,
                              std::vector<std::uint8_t>& box, std::vector<std::uint8_t>& back,
                              const std::uint8_t* key) {
  std::uint8_t nonce[24], sub[32], ietf[12] = {};
  randombytes_buf(nonce, sizeof nonce);
  crypto_core_hchacha20(sub, nonce, key, nullptr);
  std::memcpy(ietf + 4, nonce + 16, 8);
  const int n = static_cast<int>(plain.size());
  int out = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex2(ctx, EVP_chacha20_poly1305(), sub, ietf, nullptr);
  EVP_EncryptUpdate(ctx, box.data(), &out, plain.data(), n);
  EVP_EncryptFinal_ex(ctx, box.data() + n, &out);
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, box.data() + n);
  EVP_DecryptInit_ex2(ctx, EVP_chacha20_poly1305(), sub, ietf, nullptr);
  EVP_DecryptUpdate(ctx, back.data(), &out, box.data(), n);
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, box.data() + n);
  const int ok = EVP_DecryptFinal_ex(ctx, back.data() + n, &out);
  EVP_CIPHER_CTX_free(ctx);
  if (ok != 1) throw std::runtime_error("openssl open failed");
}

}  // namespace

int main(int argc, char** argv) {
  set_up_process_memory();
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  if (sodium_init() < 0) return 1;
  using bench::Timed;

  // Unlock against one bare Argon2id derivation with the same costs.
  Bench vault;
  vault.call("vault_create", {{"password", kPassword}});
  const std::array<std::uint8_t, 16> salt{1, 2, 3};
  const auto secret =
      std::span(reinterpret_cast<const std::uint8_t*>(kPassword.data()), kPassword.size());
  Timed unlock{"vault_unlock", [&] { vault.call("vault_unlock", {{"password", kPassword}}); },
               [&] { vault.call("vault_lock", Json::object()); }};
  Timed argon{"bare Argon2id, same costs",
              [&] { (void)crypto::derive_key(secret, salt, crypto::kNewLedgerKdf); }};
  bench::interleave({&unlock, &argon}, rounds);

  // Storing and exporting 100 MB against cp and against the same sealing in memory.
  Bench docs;
  docs.call("vault_create", {{"password", kPassword}});
  const auto plain = random_bytes(104'857'600);
  const fs::path src = write_file(docs.root / "scan.pdf", plain);
  const fs::path out = docs.root / "out.pdf";
  std::string id;
  Timed store_export{"doc_store + doc_export, 100 MB",
                     [&] {
                       id = docs.call("doc_store", {{"path", src.string()}})["blob_id"];
                       docs.call("doc_export", {{"blobId", id}, {"dest", out.string()}});
                     },
                     [&] {
                       docs.call("doc_delete", {{"blobId", id}});
                       fs::remove(out);
                     }};
  const std::string cmd = "cp '" + src.string() + "' '" + (docs.root / "copy.pdf").string() + "'";
  Timed cp{"cp, 100 MB", [&] {
             if (std::system(cmd.c_str()) != 0) throw std::runtime_error("cp failed");
           },
           [&] { fs::remove(docs.root / "copy.pdf"); }};
  std::vector<std::uint8_t> box(plain.size() + 16), back(plain.size() + 16);
  const auto key = random_bytes(32);
  Timed sodium{"in-memory seal + open, libsodium",
               [&] { memory_seal_open_sodium(plain, box, back, key.data()); }};
  Timed openssl{"in-memory seal + open, OpenSSL",
                [&] { memory_seal_open_openssl(plain, box, back, key.data()); }};
  // The part of the subject no code of ours can shorten: the sealed bytes put on the disk and
  // flushed, as a stored blob must be before its name appears. Printed beside, not instead.
  const fs::path flushed = docs.root / "flushed.bin";
  Timed seal_open_flush{"in-memory seal + open, sealed bytes flushed",
                        [&] {
                          memory_seal_open_openssl(plain, box, back, key.data());
                          write_file(flushed, box);
                          const int fd = ::open(flushed.c_str(), O_RDONLY | O_CLOEXEC);
                          if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("fsync failed");
                          ::close(fd);
                        },
                        [&] { fs::remove(flushed); }};
  bench::interleave({&store_export, &cp, &sodium, &openssl, &seal_open_flush}, rounds);

  std::printf("median of %d interleaved rounds\n", rounds);
  bench::print_ratio(unlock, argon, "at most 1.2x");
  const Timed& fastest = sodium.median() < openssl.median() ? sodium : openssl;
  bench::print_ratio(store_export, fastest, "at most 1.5x");
  bench::print_ratio(store_export, cp);
  bench::print_ratio(store_export, seal_open_flush);
  bench::print_ratio(openssl, sodium);
  return 0;
}
