#include "shell/invoke_key.h"

#include <gtest/gtest.h>

#include <array>

namespace brisvale::shell {
namespace {

TEST(InvokeKey, EncodesWordsMostSignificantDigitFirst) {
  // The reference vector of the Z85 alphabet.
  const std::array<unsigned char, 8> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
  EXPECT_EQ(z85_encode(std::array<unsigned char, 4>{0, 0, 0, 0}), "00000");
  EXPECT_EQ(z85_encode(std::array<unsigned char, 4>{0xFF, 0xFF, 0xFF, 0xFF}), "%nSc0");
}

TEST(InvokeKey, IsTwentyZ85CharactersAndNewEachStart) {
  const std::string alphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  const std::string a = make_invoke_key();
  const std::string b = make_invoke_key();
  EXPECT_EQ(a.size(), 20u);
  EXPECT_EQ(a.find_first_not_of(alphabet), std::string::npos) << a;
  EXPECT_NE(a, b);
}

TEST(InvokeKey, ComparesWholeKeys) {
  EXPECT_TRUE(keys_equal("abcde", "abcde"));
  EXPECT_FALSE(keys_equal("abcde", "abcdf"));
  EXPECT_FALSE(keys_equal("abcde", "abcd"));
  EXPECT_FALSE(keys_equal("", "a"));
}

}  // namespace
}  // namespace brisvale::shell
