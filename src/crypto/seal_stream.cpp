#include "crypto/seal_stream.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "crypto/crypto_error.h"
#include "crypto/random.h"
#include "core/secret_bytes.h"
#include "crypto/seal.h"
#include "core/file_io.h"

namespace brisvale::crypto {
namespace {

struct Freer {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  void operator()(EVP_MAC* m) const { EVP_MAC_free(m); }
  void operator()(EVP_MAC_CTX* m) const { EVP_MAC_CTX_free(m); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

// The XChaCha20 parts of a nonce: the HChaCha20 subkey and the 12-byte IETF nonce
// (four zero bytes, then the nonce's last eight).
struct Subkey {
  explicit Subkey(const SecretKey& key, const std::uint8_t* nonce) {
    crypto_core_hchacha20(key_.data(), nonce, key.data(), nullptr);
    std::memcpy(ietf_nonce_.data() + 4, nonce + 16, 8);
  }
  ~Subkey() { sodium_memzero(key_.data(), key_.size()); }
  std::array<std::uint8_t, 32> key_{};
  std::array<std::uint8_t, 12> ietf_nonce_{};
};

[[noreturn]] void failed(const char* text) { throw CryptoError(text); }

std::size_t pread_up_to(int fd, std::uint8_t* out, std::size_t size, std::uint64_t offset) {
  std::size_t total = 0;
  while (total < size) {
    const ssize_t n = ::pread(fd, out + total, size - total, static_cast<off_t>(offset + total));
    if (n < 0) {
      if (errno == EINTR) continue;
      vault::throw_os_error(errno);
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

void write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      vault::throw_os_error(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// ChaCha20 keystream position: a 16-byte OpenSSL IV is the little-endian block counter
// followed by the 12-byte nonce.
std::array<std::uint8_t, 16> counter_iv(const Subkey& sub, std::uint32_t counter) {
  std::array<std::uint8_t, 16> iv{};
  iv[0] = static_cast<std::uint8_t>(counter);
  iv[1] = static_cast<std::uint8_t>(counter >> 8);
  iv[2] = static_cast<std::uint8_t>(counter >> 16);
  iv[3] = static_cast<std::uint8_t>(counter >> 24);
  std::memcpy(iv.data() + 4, sub.ietf_nonce_.data(), 12);
  return iv;
}

void little_endian64(std::uint8_t* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::uint64_t seal_fd_with_nonce(const SecretKey& key, std::span<const std::uint8_t, 24> nonce,
                                 int in, std::uint64_t size, int out) {
  const Subkey sub(key, nonce.data());
  Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_EncryptInit_ex2(ctx.get(), EVP_chacha20_poly1305(), sub.key_.data(),
                          sub.ietf_nonce_.data(), nullptr) != 1) {
    failed("encryption failed");
  }
  // The buffer holds plaintext before it is sealed in place: zeroed when it ends.
  SecretBytes buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kStreamChunk)) + 64);
  write_all(out, nonce.data(), nonce.size());
  std::uint64_t done = 0;
  while (done < size) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - done, buffer.size()));
    const std::size_t got = pread_up_to(in, buffer.data(), want, done);
    if (got == 0) break;  // the file shrank since it was measured
    int n = 0;
    if (EVP_EncryptUpdate(ctx.get(), buffer.data(), &n, buffer.data(), static_cast<int>(got)) != 1 ||
        static_cast<std::size_t>(n) != got) {
      failed("encryption failed");
    }
    write_all(out, buffer.data(), got);
    done += got;
    if (got < want) break;
  }
  std::array<std::uint8_t, kTagSize> tag{};
  int n = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), buffer.data(), &n) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kTagSize, tag.data()) != 1) {
    failed("encryption failed");
  }
  write_all(out, tag.data(), tag.size());
  return done;
}

std::uint64_t seal_fd(const SecretKey& key, int in, std::uint64_t size, int out) {
  std::array<std::uint8_t, kNonceSize> nonce{};
  fill_random(nonce);
  return seal_fd_with_nonce(key, nonce, in, size, out);
}

void verify_fd(const SecretKey& key, int in, std::uint64_t size) {
  if (size < kSealOverhead) failed(kTooShort);
  std::array<std::uint8_t, kNonceSize> nonce{};
  std::array<std::uint8_t, kTagSize> stored{};
  if (pread_up_to(in, nonce.data(), nonce.size(), 0) != nonce.size() ||
      pread_up_to(in, stored.data(), stored.size(), size - kTagSize) != stored.size()) {
    failed(kTooShort);
  }
  const Subkey sub(key, nonce.data());
  // The one-time Poly1305 key is the first half of keystream block 0.
  std::array<std::uint8_t, 32> mac_key{};
  {
    Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    const auto iv = counter_iv(sub, 0);
    int n = 0;
    const std::array<std::uint8_t, 32> zeros{};
    if (!ctx ||
        EVP_EncryptInit_ex2(ctx.get(), EVP_chacha20(), sub.key_.data(), iv.data(), nullptr) != 1 ||
        EVP_EncryptUpdate(ctx.get(), mac_key.data(), &n, zeros.data(), 32) != 1) {
      failed(kDecryptFailed);
    }
  }
  Owned<EVP_MAC> poly(EVP_MAC_fetch(nullptr, "POLY1305", nullptr));
  Owned<EVP_MAC_CTX> mac(poly ? EVP_MAC_CTX_new(poly.get()) : nullptr);
  const bool keyed = mac && EVP_MAC_init(mac.get(), mac_key.data(), mac_key.size(), nullptr) == 1;
  sodium_memzero(mac_key.data(), mac_key.size());
  if (!keyed) failed(kDecryptFailed);

  const std::uint64_t text = size - kSealOverhead;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(text, kStreamChunk)));
  for (std::uint64_t done = 0; done < text;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(text - done, buffer.size()));
    if (pread_up_to(in, buffer.data(), want, kNonceSize + done) != want ||
        EVP_MAC_update(mac.get(), buffer.data(), want) != 1) {
      failed(kDecryptFailed);
    }
    done += want;
  }
  // No associated data; the ciphertext padded to 16 bytes, then both lengths.
  std::array<std::uint8_t, 32> tail{};
  const std::size_t pad = (16 - text % 16) % 16;
  little_endian64(tail.data() + pad + 8, text);
  std::array<std::uint8_t, kTagSize> computed{};
  std::size_t len = 0;
  if (EVP_MAC_update(mac.get(), tail.data(), pad + 16) != 1 ||
      EVP_MAC_final(mac.get(), computed.data(), &len, computed.size()) != 1 || len != kTagSize ||
      CRYPTO_memcmp(computed.data(), stored.data(), kTagSize) != 0) {
    failed(kDecryptFailed);
  }
}

void decrypt_fd(const SecretKey& key, int in, std::uint64_t size, int out) {
  if (size < kSealOverhead) failed(kTooShort);
  std::array<std::uint8_t, kNonceSize> nonce{};
  if (pread_up_to(in, nonce.data(), nonce.size(), 0) != nonce.size()) failed(kTooShort);
  const Subkey sub(key, nonce.data());
  Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
  const auto iv = counter_iv(sub, 1);  // the text starts at keystream block 1
  if (!ctx ||
      EVP_DecryptInit_ex2(ctx.get(), EVP_chacha20(), sub.key_.data(), iv.data(), nullptr) != 1) {
    failed(kDecryptFailed);
  }
  const std::uint64_t text = size - kSealOverhead;
  SecretBytes buffer(static_cast<std::size_t>(std::min<std::uint64_t>(text, kStreamChunk)));
  for (std::uint64_t done = 0; done < text;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(text - done, buffer.size()));
    int n = 0;
    if (pread_up_to(in, buffer.data(), want, kNonceSize + done) != want) failed(kTooShort);
    if (EVP_DecryptUpdate(ctx.get(), buffer.data(), &n, buffer.data(), static_cast<int>(want)) != 1 ||
        static_cast<std::size_t>(n) != want) {
      failed(kDecryptFailed);
    }
    write_all(out, buffer.data(), want);
    done += want;
  }
}

}  // namespace brisvale::crypto
