#include "crypto/seal.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "crypto/crypto_error.h"
#include "crypto/random.h"

namespace brisvale::crypto {

static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kNonceSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kTagSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == SecretKey::kSize);

void seal_in_place(const SecretKey& key, std::span<std::uint8_t> blob) {
  if (blob.size() < kSealOverhead) throw CryptoError("encryption failed");
  const std::size_t n = blob.size() - kSealOverhead;
  if (n > crypto_aead_xchacha20poly1305_ietf_MESSAGEBYTES_MAX) {
    throw CryptoError("encryption failed");
  }
  std::uint8_t* nonce = blob.data();
  std::uint8_t* text = blob.data() + kNonceSize;
  fill_random(std::span(nonce, kNonceSize));
  // libsodium allows the ciphertext to overwrite the plaintext and wipes its key state.
  if (crypto_aead_xchacha20poly1305_ietf_encrypt_detached(text, text + n, nullptr, text, n, nullptr,
                                                          0, nullptr, nonce, key.data()) != 0) {
    throw CryptoError("encryption failed");
  }
}

std::vector<std::uint8_t> seal(const SecretKey& key, std::span<const std::uint8_t> plaintext) {
  std::vector<std::uint8_t> blob(plaintext.size() + kSealOverhead);
  std::copy(plaintext.begin(), plaintext.end(), blob.begin() + kNonceSize);
  seal_in_place(key, blob);
  return blob;
}

std::span<std::uint8_t> open_in_place(const SecretKey& key, std::span<std::uint8_t> blob) {
  if (blob.size() < kSealOverhead) throw CryptoError(kTooShort);
  const std::size_t n = blob.size() - kSealOverhead;
  const std::uint8_t* nonce = blob.data();
  std::uint8_t* text = blob.data() + kNonceSize;
  // The tag is verified (in constant time) before any byte is decrypted.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(text, nullptr, text, n, text + n, nullptr,
                                                          0, nonce, key.data()) != 0) {
    throw CryptoError(kDecryptFailed);
  }
  return blob.subspan(kNonceSize, n);
}

SecretBytes open_sealed(const SecretKey& key, std::span<const std::uint8_t> blob) {
  if (blob.size() < kSealOverhead) throw CryptoError(kTooShort);
  SecretBytes work = SecretBytes::copy_of(blob);
  const std::size_t n = open_in_place(key, work.span()).size();
  // Move the plaintext to the front; the rest is zeroed by truncate.
  std::memmove(work.data(), work.data() + kNonceSize, n);
  work.truncate(n);
  return work;
}

}  // namespace brisvale::crypto
