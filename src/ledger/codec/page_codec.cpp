#include "ledger/codec/page_codec.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace brisvale::codec {

namespace {

constexpr std::uint8_t kSqliteHeader[kSaltSize] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                   'o', 'r', 'm', 'a', 't', ' ', '3', 0};
constexpr std::uint8_t kHmacSaltMask = 0x3a;
constexpr int kHmacKeyIterations = 2;
constexpr std::size_t kPayloadEnd = kPageSize - kReserveBytes;  // where the IV starts

// Page 1 keeps its first 16 bytes (the salt) out of the cipher.
std::size_t payload_start(std::uint32_t pgno) { return pgno == 1 ? kSaltSize : 0; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct CipherDeleter {
  void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  void operator()(EVP_MAC* m) const { EVP_MAC_free(m); }
  void operator()(EVP_MAC_CTX* m) const { EVP_MAC_CTX_free(m); }
};

template <class T>
using Owned = std::unique_ptr<T, CipherDeleter>;

}  // namespace

std::optional<SecretKey> parse_raw_key(std::string_view text) {
  constexpr std::size_t kHexDigits = SecretKey::kSize * 2;
  if (text.size() != kHexDigits + 3 || (text[0] != 'x' && text[0] != 'X') || text[1] != '\'' ||
      text.back() != '\'') {
    return std::nullopt;
  }
  SecretKey key;
  for (std::size_t i = 0; i < SecretKey::kSize; ++i) {
    const int hi = hex_value(text[2 + 2 * i]);
    const int lo = hex_value(text[3 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key.data()[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return key;
}

struct PageCodec::Impl {
  Owned<EVP_CIPHER> aes;
  Owned<EVP_CIPHER_CTX> enc;
  Owned<EVP_CIPHER_CTX> dec;
  Owned<EVP_MAC> hmac;
  Owned<EVP_MAC_CTX> mac;
};

PageCodec::PageCodec(SecretKey key) : key_(std::move(key)), impl_(std::make_unique<Impl>()) {
  impl_->aes.reset(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
  impl_->enc.reset(EVP_CIPHER_CTX_new());
  impl_->dec.reset(EVP_CIPHER_CTX_new());
  impl_->hmac.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  if (!impl_->aes || !impl_->enc || !impl_->dec || !impl_->hmac) {
    throw std::runtime_error("the crypto library has no AES-256-CBC or HMAC");
  }
  impl_->mac.reset(EVP_MAC_CTX_new(impl_->hmac.get()));
  // The AES key schedule is made once per direction; each page only sets its IV.
  if (!impl_->mac ||
      EVP_EncryptInit_ex2(impl_->enc.get(), impl_->aes.get(), key_.data(), nullptr, nullptr) != 1 ||
      EVP_DecryptInit_ex2(impl_->dec.get(), impl_->aes.get(), key_.data(), nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(impl_->enc.get(), 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(impl_->dec.get(), 0) != 1) {
    throw std::runtime_error("the crypto library could not set up AES-256-CBC");
  }
}

PageCodec::~PageCodec() = default;

bool PageCodec::same_key(const SecretKey& key) const {
  return CRYPTO_memcmp(key.data(), key_.data(), SecretKey::kSize) == 0;
}

bool PageCodec::set_salt(const Salt& salt) {
  if (has_salt_ && salt == salt_) return true;
  Salt mac_salt = salt;
  for (auto& b : mac_salt) b ^= kHmacSaltMask;
  SecretKey mac_key;
  char digest[] = "SHA512";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_END};
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key_.data()), SecretKey::kSize,
                        mac_salt.data(), mac_salt.size(), kHmacKeyIterations, EVP_sha512(),
                        SecretKey::kSize, mac_key.data()) != 1 ||
      EVP_MAC_init(impl_->mac.get(), mac_key.data(), SecretKey::kSize, params) != 1) {
    has_salt_ = false;
    return false;
  }
  salt_ = salt;
  has_salt_ = true;
  return true;
}

bool PageCodec::set_random_salt() {
  Salt salt;
  return RAND_bytes(salt.data(), salt.size()) == 1 && set_salt(salt);
}

bool PageCodec::next_iv(std::uint8_t* iv) {
  // One call to the generator serves many pages: asking it for 16 bytes per page cost about
  // a fifth of writing the page. A forked child refills, so two processes never share IVs.
  const pid_t pid = ::getpid();
  if (iv_next_ == iv_pool_.size() || iv_pid_ != pid) {
    if (RAND_bytes(iv_pool_.data(), static_cast<int>(iv_pool_.size())) != 1) return false;
    iv_next_ = 0;
    iv_pid_ = pid;
  }
  std::memcpy(iv, iv_pool_.data() + iv_next_, kIvSize);
  OPENSSL_cleanse(iv_pool_.data() + iv_next_, kIvSize);  // each IV is handed out once
  iv_next_ += kIvSize;
  return true;
}

bool PageCodec::page_hmac(std::uint32_t pgno, const std::uint8_t* data, std::size_t size,
                          std::uint8_t* mac) {
  const std::uint8_t pgno_le[4] = {
      static_cast<std::uint8_t>(pgno), static_cast<std::uint8_t>(pgno >> 8),
      static_cast<std::uint8_t>(pgno >> 16), static_cast<std::uint8_t>(pgno >> 24)};
  std::size_t len = 0;
  // A null key restarts from the precomputed HMAC pads.
  return EVP_MAC_init(impl_->mac.get(), nullptr, 0, nullptr) == 1 &&
         EVP_MAC_update(impl_->mac.get(), data, size) == 1 &&
         EVP_MAC_update(impl_->mac.get(), pgno_le, sizeof pgno_le) == 1 &&
         EVP_MAC_final(impl_->mac.get(), mac, &len, kHmacSize) == 1 && len == kHmacSize;
}

bool PageCodec::encrypt(std::uint32_t pgno, const std::uint8_t* in, std::uint8_t* out) {
  if (!has_salt_) return false;
  const std::size_t start = payload_start(pgno);
  std::uint8_t* iv = out + kPayloadEnd;
  if (!next_iv(iv)) return false;
  EVP_CIPHER_CTX* ctx = impl_->enc.get();
  int n = 0, tail = 0;
  if (EVP_EncryptInit_ex2(ctx, nullptr, nullptr, iv, nullptr) != 1 ||
      EVP_EncryptUpdate(ctx, out + start, &n, in + start, static_cast<int>(kPayloadEnd - start)) !=
          1 ||
      EVP_EncryptFinal_ex(ctx, out + start + n, &tail) != 1 ||
      static_cast<std::size_t>(n + tail) != kPayloadEnd - start) {
    return false;
  }
  if (pgno == 1) std::memcpy(out, salt_.data(), kSaltSize);
  return page_hmac(pgno, out + start, kPayloadEnd + kIvSize - start, out + kPayloadEnd + kIvSize);
}

bool PageCodec::decrypt(std::uint32_t pgno, const std::uint8_t* in, std::uint8_t* out) {
  const std::size_t start = payload_start(pgno);
  const bool had_salt = has_salt_;
  const Salt previous = salt_;
  if (pgno == 1) {
    Salt page_salt;
    std::memcpy(page_salt.data(), in, kSaltSize);
    if (!set_salt(page_salt)) return false;
  }
  if (!has_salt_) return false;
  std::uint8_t mac[kHmacSize];
  const bool authentic = page_hmac(pgno, in + start, kPayloadEnd + kIvSize - start, mac) &&
                         CRYPTO_memcmp(mac, in + kPayloadEnd + kIvSize, kHmacSize) == 0;
  if (!authentic) {
    // A page that does not authenticate must not move the salt either.
    if (pgno == 1 && had_salt) set_salt(previous);
    if (pgno == 1 && !had_salt) has_salt_ = false;
    return false;
  }
  std::uint8_t iv[kIvSize];
  std::memcpy(iv, in + kPayloadEnd, kIvSize);
  EVP_CIPHER_CTX* ctx = impl_->dec.get();
  int n = 0, tail = 0;
  if (EVP_DecryptInit_ex2(ctx, nullptr, nullptr, iv, nullptr) != 1 ||
      EVP_DecryptUpdate(ctx, out + start, &n, in + start, static_cast<int>(kPayloadEnd - start)) !=
          1 ||
      EVP_DecryptFinal_ex(ctx, out + start + n, &tail) != 1) {
    return false;
  }
  if (pgno == 1) std::memcpy(out, kSqliteHeader, kSaltSize);
  if (out != in) std::memcpy(out + kPayloadEnd, in + kPayloadEnd, kReserveBytes);
  return true;
}

}  // namespace brisvale::codec
