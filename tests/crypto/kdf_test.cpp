#include "crypto/kdf.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/crypto_error.h"
#include "crypto/hex.h"

namespace brisvale::crypto {
namespace {

std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string derive_hex(std::string_view secret, std::string_view salt, KdfParams p) {
  return to_hex(derive_key(bytes(secret), bytes(salt), p).bytes());
}

std::string derive_error(std::string_view secret, std::string_view salt, KdfParams p) {
  try {
    derive_key(bytes(secret), bytes(salt), p);
  } catch (const CryptoError& e) {
    return e.what();
  }
  return "derived";
}

// Known answers: the first three are the Argon2 reference vectors; the lanes-4 ones come
// from an independent implementation, so a key file written elsewhere with several lanes
// derives the same key here.
TEST(DeriveKey, KnownAnswers) {
  struct Case {
    std::string_view secret, salt;
    KdfParams params;
    std::string_view hex;
  };
  const Case cases[] = {
      {"password",
       "somesalt",
       {256, 2, 1},
       "9dfeb910e80bad0311fee20f9c0e2b12c17987b4cac90c2ef54d5b3021c68bfe"},
      {"password",
       "somesalt",
       {256, 2, 2},
       "6d093c501fd5999645e0ea3bf620d7b8be7fd2db59c20d9fff9539da2bf57037"},
      {"password",
       "somesalt",
       {65536, 2, 1},
       "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7"},
      {"password",
       "somesalt",
       {64, 3, 4},
       "4f87cd309b72ccf982e3a0be0c36a2e8517923ca3eeaf28c6efc676d092fb6d5"},
      {"correct horse",
       "a salt of twenty b..",
       {128, 1, 4},
       "d00fbec2b257dd2c1d51df7cf9aae6e576fe6f5493bc929a83e11f058ca9220c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(derive_hex(c.secret, c.salt, c.params), c.hex)
        << c.params.m_cost << "/" << c.params.t_cost << "/" << c.params.p_cost;
  }
}

TEST(DeriveKey, RefusesParametersOutsideArgon2sLimitsWithItsMessage) {
  struct Case {
    std::string_view salt;
    KdfParams params;
    std::string_view text;
  };
  const Case cases[] = {
      {"somesalt", {4, 1, 1}, "Memory cost is too small"},
      {"somesalt", {8 * 4 - 1, 1, 4}, "Memory cost is too small"},
      {"somesalt", {64, 0, 1}, "Time cost is too small"},
      {"somesalt", {64, 1, 0}, "Too few lanes"},
      {"short", {64, 1, 1}, "Salt is too short"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(derive_error("pw", c.salt, c.params), c.text) << c.params.m_cost;
  }
}

TEST(DeriveKey, RefusesCostsBeyondTheCapsBeforeAllocating) {
  const std::string capped = "Argon2 parameters are larger than this program allows";
  EXPECT_EQ(derive_error("pw", "somesalt", {kMaxMemoryKib + 1, 1, 1}), capped);
  EXPECT_EQ(derive_error("pw", "somesalt", {0xffffffffu, 1, 1}), capped);
  EXPECT_EQ(derive_error("pw", "somesalt", {64, kMaxPasses + 1, 1}), capped);
  EXPECT_EQ(derive_error("pw", "somesalt", {1024, 1, kMaxLanes + 1}), capped);
  EXPECT_EQ(derive_error("pw", "somesalt", {1024, 1, 1u << 24}), capped);
  EXPECT_EQ(derive_error("pw", "somesalt", {8 * kMaxLanes, 1, kMaxLanes}), "derived");
}

}  // namespace
}  // namespace brisvale::crypto
