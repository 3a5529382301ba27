/*
 * Tests page encryption and raw key parsing directly, without a database. The fixture makes a
 * codec with a fixed key and a random salt, encrypts synthetic pages and hands them back to
 * decrypt unchanged, altered, under another page number or under another key. The IV tests read
 * the stored IV from the reserved bytes at the page's end, where it stands before the HMAC.
 */
#include "ledger/codec/page_codec.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

namespace brisvale::codec {
namespace {

SecretKey key_of(std::uint8_t fill) {
  std::array<std::uint8_t, SecretKey::kSize> bytes;
  bytes.fill(fill);
  return SecretKey(bytes);
}

// A plaintext page as SQLite would hand it over: page 1 with its header.
std::vector<std::uint8_t> plain_page(std::uint32_t pgno) {
  // The pattern depends on the page number, so pages differ: page 2 starts 2, 33, 64. The reserved
  // tail stays zero because the codec puts its IV and HMAC there. The 16 bytes copied into page 1
  // are the 15 characters and their terminating NUL.
  std::vector<std::uint8_t> page(kPageSize);
  for (std::size_t i = 0; i < kPageSize - kReserveBytes; ++i) page[i] = (i * 31 + pgno) & 0xff;
  if (pgno == 1) std::memcpy(page.data(), "SQLite format 3", 16);
  std::fill(page.end() - kReserveBytes, page.end(), 0);
  return page;
}

class PageCodecTest : public ::testing::Test {
 protected:
  // The salt is set before any page is encrypted. EXPECT is used because ASSERT's return is not
  // allowed in a constructor.
  PageCodecTest() : codec_(key_of(7)) { EXPECT_TRUE(codec_.set_random_salt()); }
  std::vector<std::uint8_t> encrypted(std::uint32_t pgno) {
    std::vector<std::uint8_t> out(kPageSize);
    EXPECT_TRUE(codec_.encrypt(pgno, plain_page(pgno).data(), out.data()));
    return out;
  }
  PageCodec codec_;
};

TEST_F(PageCodecTest, DecryptsWhatItEncrypted) {
  for (const std::uint32_t pgno : {1u, 2u, 70000u}) {
    auto page = encrypted(pgno);
    EXPECT_NE(page, plain_page(pgno));
    // Input and output are the same buffer, so decrypting in place must work.
    ASSERT_TRUE(codec_.decrypt(pgno, page.data(), page.data()));
    const auto plain = plain_page(pgno);
    // The reserved tail is left out, as only the bytes before it are page content. For page 1 this
    // also shows that the SQLite header, overwritten by the salt on disk, is put back.
    EXPECT_TRUE(std::equal(page.begin(), page.end() - kReserveBytes, plain.begin())) << pgno;
  }
}

TEST_F(PageCodecTest, PageOneCarriesTheSaltInTheClear) {
  const auto page = encrypted(1);
  EXPECT_TRUE(std::equal(codec_.salt().begin(), codec_.salt().end(), page.begin()));
}

// Flips one bit in each byte position in turn, so the salt on page 1, the ciphertext, the IV and
// the HMAC itself are all covered.
TEST_F(PageCodecTest, EveryChangedByteFailsAuthentication) {
  for (const std::uint32_t pgno : {1u, 2u}) {
    const auto good = encrypted(pgno);
    for (std::size_t at = 0; at < kPageSize; ++at) {
      // Starts again from the good page, so that exactly one byte is wrong in each attempt.
      auto page = good;
      page[at] ^= 0x01;
      ASSERT_FALSE(codec_.decrypt(pgno, page.data(), page.data())) << pgno << " @" << at;
    }
  }
  // A failed page 1 leaves the salt as it was.
  auto page = encrypted(2);
  EXPECT_TRUE(codec_.decrypt(2, page.data(), page.data()));
}

TEST_F(PageCodecTest, APageMovedElsewhereOrUnderAnotherKeyFails) {
  auto page = encrypted(5);
  EXPECT_FALSE(codec_.decrypt(6, page.data(), page.data()));
  PageCodec other(key_of(8));
  // Both codecs share the salt, which leaves the key as the only difference.
  ASSERT_TRUE(other.set_salt(codec_.salt()));
  EXPECT_FALSE(other.decrypt(5, page.data(), page.data()));
  auto first = encrypted(1);
  EXPECT_FALSE(other.decrypt(1, first.data(), first.data()));
}

TEST_F(PageCodecTest, TheSamePageEncryptsDifferentlyEachTime) {
  const auto a = encrypted(3);
  const auto b = encrypted(3);
  EXPECT_NE(a, b);
  const std::size_t iv = kPageSize - kReserveBytes;
  // Compares the IVs alone, since the pages could also differ elsewhere.
  EXPECT_FALSE(std::equal(a.begin() + iv, a.begin() + iv + kIvSize, b.begin() + iv));
}

// IVs come from blocks drawn for many pages at once: none may repeat, across a block's end,
// nor between a process and a child forked with a part-used block.
TEST_F(PageCodecTest, IvsNeverRepeatAcrossDrawsOrAFork) {
  auto iv_of = [](const std::vector<std::uint8_t>& page) {
    return std::vector<std::uint8_t>(page.end() - kReserveBytes, page.end() - kHmacSize);
  };
  std::set<std::vector<std::uint8_t>> seen;
  // insert() reports false for a value already in the set, so a repeat fails at the draw that
  // caused it.
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(iv_of(encrypted(2))).second) << i;

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The child starts with a copy of the codec's memory, including any IVs drawn but not yet used.
  // If it went on from that copy, its next IV would equal the parent's.
  const pid_t child = fork();
  if (child == 0) {
    const auto iv = iv_of(encrypted(2));
    const bool written = write(fds[1], iv.data(), iv.size()) == static_cast<ssize_t>(iv.size());
    // _exit skips the exit handlers and buffered output copied from the parent test process.
    _exit(written ? 0 : 1);
  }
  std::vector<std::uint8_t> child_iv(kIvSize);
  ASSERT_EQ(read(fds[0], child_iv.data(), child_iv.size()), static_cast<ssize_t>(kIvSize));
  waitpid(child, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  EXPECT_TRUE(seen.insert(child_iv).second);
  // The parent draws only after the child's IV is in the set, so a shared one would be caught
  // here.
  EXPECT_TRUE(seen.insert(iv_of(encrypted(2))).second);  // the parent's next one
  EXPECT_NE(child_iv, iv_of(encrypted(2)));
}

TEST(RawKey, ReadsOnlyTheRawKeyLiteral) {
  const std::string hex(64, 'a');
  const auto key = parse_raw_key("x'" + hex + "'");
  ASSERT_TRUE(key);
  // Two hex digits make one byte, so 64 times 'a' gives bytes of 0xaa.
  EXPECT_TRUE(std::all_of(key->bytes().begin(), key->bytes().end(),
                          [](std::uint8_t b) { return b == 0xaa; }));
  // In order: a passphrase, digits without the wrapper, no closing quote, 65 digits, a wrong
  // prefix letter, and 64 characters of which the last is not hex.
  const std::vector<std::string> bad_forms = {"secret",         hex,
                                              "x'" + hex,       "x'" + hex + "0'",
                                              "y'" + hex + "'", "x'" + std::string(63, 'a') + "z'"};
  for (const auto& bad : bad_forms) {
    EXPECT_FALSE(parse_raw_key(bad)) << bad;
  }
}

}  // namespace
}  // namespace brisvale::codec
