#include "vault/key_file.h"

#include <gtest/gtest.h>

#include "core/command_error.h"
#include "vault_support.h"

namespace brisvale::vault {
namespace {

namespace fs = std::filesystem;
using brisvale::testing::read_text;
using brisvale::testing::TempDir;
using brisvale::testing::write_text;

Meta sample() {
  return Meta{1,
              {65536, 3, 1},
              "00112233445566778899aabbccddeeff",
              std::string(144, 'a'),
              "ffeeddccbbaa99887766554433221100",
              std::string(144, 'b'),
              "2026-04-01T05:30:00.5+00:00"};
}

std::string parse_error(const std::string& text) {
  try {
    parse_meta(text);
  } catch (const CommandError& e) {
    return e.what();
  }
  return "parsed";
}

TEST(KeyFile, WritesTheExactPrettyFormWithNoFinalLineBreak) {
  TempDir dir;
  write_key_file(dir.path(), sample());
  EXPECT_EQ(read_text(dir.path() / "brisvale.json"),
            "{\n"
            "  \"version\": 1,\n"
            "  \"kdf\": {\n"
            "    \"m_cost\": 65536,\n"
            "    \"t_cost\": 3,\n"
            "    \"p_cost\": 1\n"
            "  },\n"
            "  \"pw_salt\": \"00112233445566778899aabbccddeeff\",\n"
            "  \"pw_wrapped\": \"" +
                std::string(144, 'a') +
                "\",\n"
                "  \"rc_salt\": \"ffeeddccbbaa99887766554433221100\",\n"
                "  \"rc_wrapped\": \"" +
                std::string(144, 'b') +
                "\",\n"
                "  \"created_at\": \"2026-04-01T05:30:00.5+00:00\"\n"
                "}");
  EXPECT_FALSE(fs::exists(dir.path() / "brisvale.json.tmp"));
  EXPECT_EQ(read_key_file(dir.path()), sample());
}

TEST(KeyFile, ReadsKeysInAnyOrderAndIgnoresExtraOnes) {
  const Json reordered = Json::parse(R"({"created_at": "2026-04-01T05:30:00.5+00:00",
    "rc_wrapped": ")" + std::string(144, 'b') +
                                     R"(", "extra": [1, {"x": 2}],
    "kdf": {"p_cost": 1, "m_cost": 65536, "note": "x", "t_cost": 3},
    "rc_salt": "ffeeddccbbaa99887766554433221100", "version": 1,
    "pw_wrapped": ")" + std::string(144, 'a') +
                                     R"(", "pw_salt": "00112233445566778899aabbccddeeff"})");
  EXPECT_EQ(parse_meta(reordered.dump()), sample());
}

TEST(KeyFile, NamesWhatIsWrongWithLineAndColumn) {
  const std::string good = serialize_meta(sample());
  Json missing = Json::parse(good);
  missing.erase("created_at");
  Json kdf_missing = Json::parse(good);
  kdf_missing["kdf"].erase("t_cost");

  struct Case {
    std::string text, answer;
  };
  const Case cases[] = {
      {missing.dump(2), "missing field `created_at` at line 12 column 1"},
      {kdf_missing.dump(2), "missing field `t_cost` at line 6 column 3"},
      {R"({"version": 1, "version": 2})", "duplicate field `version` at line 1 column 16"},
      {R"({"version": 4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 2"},
      {R"({"version": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
      {R"({"version": "1"})", "invalid type: string \"1\", expected u32 at line 1 column 2"},
      {R"({"version": 1.5})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 2"},
      {R"({"version": 1, "kdf": [1]})",
       "invalid type: sequence, expected struct KdfParams at line 1 column 16"},
      {"[]", "invalid type: sequence, expected struct Meta at line 1 column 1"},
      {"",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.answer) << c.text;
}

TEST(KeyFile, AMissingOrNonUtf8FileIsNoLedger) {
  TempDir dir;
  auto read_error = [&] {
    try {
      read_key_file(dir.path());
    } catch (const CommandError& e) {
      return std::string(e.what());
    }
    return std::string("read");
  };
  EXPECT_EQ(read_error(), "No ledger found");
  std::string latin1 = serialize_meta(sample());
  latin1.replace(latin1.find("2026"), 1, "\xe9");  // an ISO-8859-1 é
  write_text(dir.path() / "brisvale.json", latin1);
  EXPECT_EQ(read_error(), "No ledger found");
  fs::remove(dir.path() / "brisvale.json");
  fs::create_directory(dir.path() / "brisvale.json");
  EXPECT_EQ(read_error(), "No ledger found");
}

TEST(KeyFile, AFailedReplaceKeepsTheOldFile) {
  TempDir dir;
  write_key_file(dir.path(), sample());
  // A folder in the way of the temporary file makes the write fail before the rename.
  fs::create_directory(dir.path() / "brisvale.json.tmp");
  Meta changed = sample();
  changed.pw_salt = std::string(32, 'c');
  EXPECT_THROW(write_key_file(dir.path(), changed), CommandError);
  EXPECT_EQ(read_key_file(dir.path()), sample());
}

TEST(KeyFile, CreationTimeUsesTheShortestExactFraction) {
  const std::string t = created_at_now();
  EXPECT_TRUE(std::regex_match(
      t, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << t;
  const auto dot = t.find('.');
  if (dot != std::string::npos) {
    const std::string frac = t.substr(dot + 1, t.size() - dot - 7);
    EXPECT_FALSE(frac.size() > 3 && frac.ends_with("000")) << t;
  }
}

}  // namespace
}  // namespace brisvale::vault
