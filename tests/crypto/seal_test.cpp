#include "crypto/seal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/crypto_error.h"
#include "crypto/db_key.h"
#include "crypto/hex.h"
#include "crypto/random.h"
#include "crypto/recovery_key.h"

namespace brisvale::crypto {
namespace {

SecretKey key_of(std::uint8_t first) {
  std::array<std::uint8_t, 32> b{};
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return SecretKey(b);
}

std::string open_error(const SecretKey& key, std::span<const std::uint8_t> blob) {
  try {
    open_sealed(key, blob);
  } catch (const CryptoError& e) {
    return e.what();
  }
  return "opened";
}

std::vector<std::uint8_t> plain(const SecretBytes& b) { return {b.data(), b.data() + b.size()}; }

TEST(Seal, EmptyPlaintextIsFortyBytesAndOpensToNothing) {
  const auto key = key_of(1);
  const auto blob = seal(key, {});
  ASSERT_EQ(blob.size(), 40u);
  EXPECT_EQ(open_sealed(key, blob).size(), 0u);
}

TEST(Seal, RoundTripsWithAFreshNonceEachTime) {
  const auto key = key_of(7);
  const std::vector<std::uint8_t> text = {'r', 'u', 'p', 'e', 'e', 's', 0, 0xff};
  const auto a = seal(key, text);
  const auto b = seal(key, text);
  EXPECT_EQ(a.size(), text.size() + 40);
  EXPECT_NE(a, b);
  EXPECT_EQ(plain(open_sealed(key, a)), text);
  EXPECT_EQ(plain(open_sealed(key, b)), text);
}

TEST(Seal, ThirtyNineBytesAreTooShortBeforeAnyTagCheck) {
  EXPECT_EQ(open_error(key_of(1), std::vector<std::uint8_t>(39)), "ciphertext too short");
  EXPECT_EQ(open_error(key_of(1), std::vector<std::uint8_t>()), "ciphertext too short");
}

TEST(Seal, AnyChangedByteOrTheWrongKeyFailsTheTag) {
  const auto key = key_of(3);
  const auto blob = seal(key, std::vector<std::uint8_t>(32, 0x5a));
  for (std::size_t i = 0; i < blob.size(); ++i) {  // nonce, ciphertext and tag alike
    auto bad = blob;
    bad[i] ^= 0x01;
    EXPECT_EQ(open_error(key, bad), "decryption failed (wrong key or corrupted data)") << i;
  }
  EXPECT_EQ(open_error(key_of(4), blob), "decryption failed (wrong key or corrupted data)");
}

TEST(Seal, InPlaceOpenLeavesNoPlaintextBehindOnFailure) {
  const auto key = key_of(9);
  auto blob = seal(key, std::vector<std::uint8_t>(16, 0x11));
  blob.back() ^= 1;
  EXPECT_THROW(open_in_place(key, blob), CryptoError);
  for (std::size_t i = kNonceSize; i < blob.size() - kTagSize; ++i) ASSERT_NE(blob[i], 0x11);
}

TEST(Hex, EncodesLowerAndDecodesEitherCase) {
  const std::vector<std::uint8_t> b = {0x00, 0xab, 0xff, 0x10};
  EXPECT_EQ(to_hex(b), "00abff10");
  EXPECT_EQ(from_hex("00ABff10"), b);
  EXPECT_TRUE(from_hex("").empty());
}

TEST(Hex, NamesTheFault) {
  auto error = [](std::string_view text) {
    try {
      from_hex(text);
    } catch (const CryptoError& e) {
      return std::string(e.what());
    }
    return std::string("decoded");
  };
  EXPECT_EQ(error("abc"), "Odd number of digits");
  EXPECT_EQ(error("ab-d"), "Invalid character '-' at position 2");
  EXPECT_EQ(error("zz"), "Invalid character 'z' at position 0");
}

TEST(RecoveryKey, NormalizesWhatTheUserTyped) {
  struct Case {
    std::string_view typed, canonical;
  };
  const Case cases[] = {
      {"0123-4567-89AB-CDEF-FEDC-BA98-7654-3210", "0123456789ABCDEFFEDCBA9876543210"},
      {"0123456789abcdeffedcba9876543210", "0123456789ABCDEFFEDCBA9876543210"},
      {"0123 4567 89ab cdef fedc ba98 7654 3210", "0123456789ABCDEFFEDCBA9876543210"},
      {" 01-23\tgh zz ", "0123"},
      {"xyz-ghi", ""},
      {"\xc3\xa9"
       "a1",
       "A1"},  // non-ASCII dropped
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_recovery_key(c.typed), c.canonical) << c.typed;
}

TEST(RecoveryKey, ShowsEightGroupsOfFourUpperCaseDigits) {
  const std::array<std::uint8_t, 16> b = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                          0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  EXPECT_EQ(format_recovery_key(b), "0123-4567-89AB-CDEF-FEDC-BA98-7654-3210");
}

TEST(DocumentsKey, IsPinnedForever) {
  // Every stored document depends on this value: if this test fails, documents already
  // stored can no longer be opened.
  EXPECT_EQ(std::string(kDocumentsKeyLabel), "brisvale.docs.key");
  EXPECT_EQ(to_hex(documents_key_for(key_of(0)).bytes()),
            "0cb9831b27e655310bde7b1afd5c2960c093ccba40c063514a60e6433f1e5a42");
}

TEST(DocumentsKey, NeedsAnOpenLedger) {
  AppState state("/nonexistent");
  try {
    documents_key(state);
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "locked");
  }
  state.db_key.with([](auto& k) { k.emplace(key_of(0)); });
  EXPECT_EQ(documents_key(state).bytes()[0], 0x0c);
  state.db_key.poison();
  try {
    documents_key(state);
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "state poisoned");
  }
}

TEST(UnwrapDbKey, OpensInEitherHexCaseAndRejectsOtherLengths) {
  const std::string salt = "000102030405060708090a0b0c0d0e0f";
  const KdfParams tiny{64, 1, 1};
  const std::string secret = "a password";
  const auto secret_bytes =
      std::span(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size());
  const auto kek = derive_key(secret_bytes, from_hex(salt), tiny);
  const auto db = key_of(42);
  const std::string wrapped = to_hex(seal(kek, db.bytes()));
  ASSERT_EQ(wrapped.size(), 144u);

  std::string upper = wrapped;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(to_hex(unwrap_db_key(salt, upper, secret_bytes, tiny).bytes()), to_hex(db.bytes()));

  for (std::size_t n : {31u, 33u}) {
    const std::vector<std::uint8_t> odd(n, 7);
    try {
      unwrap_db_key(salt, to_hex(seal(kek, odd)), secret_bytes, tiny);
      FAIL() << n;
    } catch (const CryptoError& e) {
      EXPECT_STREQ(e.what(), "bad key length");
    }
  }
  EXPECT_THROW(unwrap_db_key(salt, wrapped, secret_bytes, {4, 1, 1}), CryptoError);
  EXPECT_THROW(unwrap_db_key(salt, wrapped, secret_bytes, {64, 0, 1}), CryptoError);
}

TEST(Random, UuidsAreVersionFourAndDistinct) {
  const auto a = uuid_v4();
  const auto b = uuid_v4();
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 36u);
  EXPECT_EQ(a[14], '4');
  EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
  for (char c : a)
    EXPECT_TRUE(c == '-' || (std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c)));
}

}  // namespace
}  // namespace brisvale::crypto
