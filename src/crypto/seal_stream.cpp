#include "crypto/seal_stream.h"

#include <openssl/evp.h>
#include <sodium.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <future>
#include <memory>

#include "crypto/crypto_error.h"
#include "crypto/random.h"
#include "core/secret_bytes.h"
#include "crypto/seal.h"
#include "core/file_io.h"

namespace brisvale::crypto {
namespace {

struct Freer {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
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

void pwrite_all(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      vault::throw_os_error(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
}

// The chunks of a stream are written on a thread of their own while the caller seals or opens
// the next one, through two buffers taking turns. Each chunk goes to its own offset, so the
// file is the same whichever write ends first; a descriptor that cannot seek (a pipe) or
// appends gets its chunks written in turn by the caller. With `writeback`, the kernel is asked to start
// putting each chunk on the disk at once: the flush before a new blob's name appears then
// finds most of it written instead of all of it still in memory.
class ChunkWriter {
 public:
  ChunkWriter(int fd, std::size_t chunk, bool writeback)
      : fd_(fd), at_(position(fd)), writeback_(writeback),
        buffers_{SecretBytes(std::max<std::size_t>(chunk, 1)),
                 SecretBytes(at_ >= 0 ? std::max<std::size_t>(chunk, 1) : 0)} {}
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  std::size_t chunk() const { return buffers_[0].size(); }
  // The buffer to fill next, once its previous write is done.
  std::uint8_t* next() {
    std::future<void>& pending = writes_[turn_];
    if (pending.valid()) pending.get();
    return buffers_[turn_].data();
  }
  // Writes the first `size` bytes of the buffer next() gave.
  void submit(std::size_t size) {
    if (at_ < 0) {
      write_all(fd_, buffers_[0].data(), size);
      return;
    }
    const std::uint8_t* data = buffers_[turn_].data();
    const off_t offset = at_;
    writes_[turn_] = std::async(std::launch::async, [this, data, size, offset] {
      pwrite_all(fd_, data, size, offset);
      if (writeback_) {
        ::sync_file_range(fd_, offset, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
      }
    });
    at_ += static_cast<off_t>(size);
    turn_ ^= 1;
  }
  // Where the next byte goes; -1 where chunks must be written in turn: a pipe, or a file
  // opened for appending, where an offset given to a write is not kept.
  static off_t position(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_APPEND) != 0) return -1;
    return ::lseek(fd, 0, SEEK_CUR);
  }
  // Waits for every write (throwing the first failure) and leaves the position after them.
  void finish() {
    for (auto& pending : writes_) {
      if (pending.valid()) pending.get();
    }
    if (at_ >= 0 && ::lseek(fd_, at_, SEEK_SET) < 0) vault::throw_os_error(errno);
  }

 private:
  int fd_;
  off_t at_;  // where the next chunk goes; -1 when the descriptor cannot seek
  bool writeback_;
  int turn_ = 0;
  SecretBytes buffers_[2];
  std::future<void> writes_[2];  // after the buffers: a write in flight ends before they go
};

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
  write_all(out, nonce.data(), nonce.size());
  // The buffers hold plaintext before it is sealed in place: zeroed when they end.
  ChunkWriter writer(out, static_cast<std::size_t>(std::min<std::uint64_t>(size, kStreamChunk)),
                     /*writeback=*/true);
  std::uint64_t done = 0;
  while (done < size) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - done, writer.chunk()));
    std::uint8_t* buffer = writer.next();
    const std::size_t got = pread_up_to(in, buffer, want, done);
    if (got == 0) break;  // the file shrank since it was measured
    int n = 0;
    if (EVP_EncryptUpdate(ctx.get(), buffer, &n, buffer, static_cast<int>(got)) != 1 ||
        static_cast<std::size_t>(n) != got) {
      failed("encryption failed");
    }
    writer.submit(got);
    done += got;
    if (got < want) break;
  }
  writer.finish();
  std::array<std::uint8_t, kTagSize> tag{};
  std::array<std::uint8_t, 64> rest{};  // the cipher keeps nothing back; room all the same
  int n = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), rest.data(), &n) != 1 ||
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

void open_fd(const SecretKey& key, int in, std::uint64_t size, int out) {
  if (size < kSealOverhead) failed(kTooShort);
  std::array<std::uint8_t, kNonceSize> nonce{};
  std::array<std::uint8_t, kTagSize> stored{};
  if (pread_up_to(in, nonce.data(), nonce.size(), 0) != nonce.size() ||
      pread_up_to(in, stored.data(), stored.size(), size - kTagSize) != stored.size()) {
    failed(kTooShort);
  }
  const Subkey sub(key, nonce.data());
  Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_DecryptInit_ex2(ctx.get(), EVP_chacha20_poly1305(), sub.key_.data(),
                          sub.ietf_nonce_.data(), nullptr) != 1) {
    failed(kDecryptFailed);
  }
  const std::uint64_t text = size - kSealOverhead;
  // Plaintext passes through the buffers: zeroed when they end.
  ChunkWriter writer(out, static_cast<std::size_t>(std::min<std::uint64_t>(text, kStreamChunk)),
                     /*writeback=*/false);
  for (std::uint64_t done = 0; done < text;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(text - done, writer.chunk()));
    std::uint8_t* buffer = writer.next();
    int n = 0;
    if (pread_up_to(in, buffer, want, kNonceSize + done) != want) failed(kTooShort);
    if (EVP_DecryptUpdate(ctx.get(), buffer, &n, buffer, static_cast<int>(want)) != 1 ||
        static_cast<std::size_t>(n) != want) {
      failed(kDecryptFailed);
    }
    writer.submit(want);
    done += want;
  }
  writer.finish();
  std::array<std::uint8_t, 64> rest{};
  // The library compares the tags in constant time.
  int n = 0;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kTagSize, stored.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), rest.data(), &n) != 1) {
    failed(kDecryptFailed);
  }
}

}  // namespace brisvale::crypto
