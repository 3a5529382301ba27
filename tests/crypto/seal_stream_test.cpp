// Documents are sealed and opened a few megabytes at a time; the files must be exactly those
// the whole-buffer functions make and read, in both directions.
#include "crypto/seal_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "crypto/crypto_error.h"
#include "crypto/random.h"
#include "crypto/seal.h"
#include "support/test_context.h"

namespace brisvale::crypto {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}
void write_all_to(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

struct Fd {
  explicit Fd(const fs::path& p, int flags) : fd(::open(p.c_str(), flags | O_CLOEXEC, 0600)) {}
  ~Fd() { ::close(fd); }
  int fd;
};

class SealStream : public ::testing::Test {
 protected:
  SealStream() {
    Bytes raw(32);
    fill_random(raw);
    key = SecretKey(std::span<const std::uint8_t, 32>(raw.data(), 32));
  }
  Bytes stream_seal(const Bytes& plain, const std::array<std::uint8_t, 24>& nonce) {
    write_all_to(dir.path() / "plain", plain);
    {
      Fd in(dir.path() / "plain", O_RDONLY), out(dir.path() / "sealed", O_WRONLY | O_CREAT | O_TRUNC);
      EXPECT_EQ(seal_fd_with_nonce(key, nonce, in.fd, plain.size(), out.fd), plain.size());
    }
    return read_all(dir.path() / "sealed");
  }
  Bytes stream_open(const Bytes& blob) {
    write_all_to(dir.path() / "blob", blob);
    Fd in(dir.path() / "blob", O_RDONLY);
    {
      Fd out(dir.path() / "opened", O_WRONLY | O_CREAT | O_TRUNC);
      open_fd(key, in.fd, blob.size(), out.fd);
    }
    return read_all(dir.path() / "opened");
  }
  std::string stream_open_error(const Bytes& blob) {
    try {
      stream_open(blob);
    } catch (const CryptoError& e) {
      return e.what();
    }
    return "opened";
  }

  testing::TempDir dir;
  SecretKey key;
};

TEST_F(SealStream, FilesAreThoseOfTheWholeBufferFunctionsBothWays) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{64}, std::size_t{65},
        kStreamChunk - 1, kStreamChunk, kStreamChunk + 17, 2 * kStreamChunk + 100}) {
    SCOPED_TRACE(size);
    Bytes plain(size);
    fill_random(plain);
    std::array<std::uint8_t, 24> nonce{};
    fill_random(nonce);

    // Sealed here: byte for byte what the one-shot construction gives for that nonce.
    const Bytes streamed = stream_seal(plain, nonce);
    Bytes expected(kNonceSize + size + kTagSize);
    std::copy(nonce.begin(), nonce.end(), expected.begin());
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
        expected.data() + kNonceSize, expected.data() + kNonceSize + size, nullptr, plain.data(),
        size, nullptr, 0, nullptr, nonce.data(), key.data());
    EXPECT_TRUE(streamed == expected);
    const SecretBytes opened = open_sealed(key, streamed);
    EXPECT_TRUE(Bytes(opened.data(), opened.data() + opened.size()) == plain);

    // Sealed by the whole-buffer function (as every stored document so far was): opens here.
    EXPECT_TRUE(stream_open(seal(key, plain)) == plain);
  }
}

// A descriptor that cannot seek (a pipe) or appends gets the same bytes, chunk after chunk.
TEST_F(SealStream, APipeOrAnAppendingFileReceivesTheSameBytesAsAFile) {
  Bytes plain(2 * kStreamChunk + 100);
  fill_random(plain);
  std::array<std::uint8_t, 24> nonce{};
  fill_random(nonce);
  const Bytes to_file = stream_seal(plain, nonce);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Bytes to_pipe;
  std::thread reader([&] {
    std::uint8_t chunk[65536];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) {
      to_pipe.insert(to_pipe.end(), chunk, chunk + n);
    }
  });
  {
    Fd in(dir.path() / "plain", O_RDONLY);
    EXPECT_EQ(seal_fd_with_nonce(key, nonce, in.fd, plain.size(), ends[1]), plain.size());
  }
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_TRUE(to_pipe == to_file);

  // A file opened for appending, after bytes already there: they stay, the sealed ones follow.
  const Bytes head = {1, 2, 3};
  write_all_to(dir.path() / "appended", head);
  {
    Fd in(dir.path() / "plain", O_RDONLY), out(dir.path() / "appended", O_WRONLY | O_APPEND);
    EXPECT_EQ(seal_fd_with_nonce(key, nonce, in.fd, plain.size(), out.fd), plain.size());
  }
  Bytes expected = head;
  expected.insert(expected.end(), to_file.begin(), to_file.end());
  EXPECT_TRUE(read_all(dir.path() / "appended") == expected);
}

// A file that shrank after it was measured is sealed as it now is, whichever chunk it ends in.
TEST_F(SealStream, AFileShorterThanMeasuredIsSealedAsItIs) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{100}, kStreamChunk,
                                 kStreamChunk + 17, 2 * kStreamChunk}) {
    SCOPED_TRACE(size);
    Bytes plain(size);
    fill_random(plain);
    std::array<std::uint8_t, 24> nonce{};
    fill_random(nonce);
    write_all_to(dir.path() / "plain", plain);
    {
      Fd in(dir.path() / "plain", O_RDONLY), out(dir.path() / "sealed", O_WRONLY | O_CREAT | O_TRUNC);
      EXPECT_EQ(seal_fd_with_nonce(key, nonce, in.fd, 3 * kStreamChunk + 5, out.fd), size);
    }
    const SecretBytes opened = open_sealed(key, read_all(dir.path() / "sealed"));
    EXPECT_TRUE(Bytes(opened.data(), opened.data() + opened.size()) == plain);
  }
}

// What reaches the output before the tag fails is the export's to discard (see the documents
// tests); here the refusal itself.
TEST_F(SealStream, ADamagedOrShortFileIsRefused) {
  Bytes plain(kStreamChunk + 1000, 7);
  const Bytes good = seal(key, plain);
  for (const std::size_t at : {std::size_t{0}, std::size_t{30}, kStreamChunk + 20, good.size() - 1}) {
    Bytes bad = good;
    bad[at] ^= 1;
    EXPECT_EQ(stream_open_error(bad), kDecryptFailed) << at;
  }
  EXPECT_EQ(stream_open_error(Bytes(kSealOverhead - 1, 0)), kTooShort);
  EXPECT_EQ(stream_open_error(Bytes(good.begin(), good.end() - 1)), kDecryptFailed);
}

}  // namespace
}  // namespace brisvale::crypto
