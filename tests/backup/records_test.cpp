/*
 * Pins down the text forms that a backup carries: UTC timestamps, the manifest JSON and the key
 * file JSON. Written text is compared character for character, while parsers are tried on tables
 * that mix accepted and refused input. A refused text has to come back as an empty result or a
 * false verdict, not as a guess at what was meant. The tests share no state, so they can run in
 * any order.
 */
#include "backup/records.h"

#include <gtest/gtest.h>

#include <chrono>

#include "backup/time_text.h"
#include "fixtures.h"

namespace brisvale::backup {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

TEST(TimeText, WritesTheFewestFractionDigitsAndAPlusZeroOffset) {
  const system_clock::time_point base{seconds(1767225600)};  // 2026-01-01T00:00:00Z
  // Fractions grow in groups of three digits and vanish when zero: 250 ms gives ".250" rather than
  // ".25", 250,001 microseconds give six digits, and a single nanosecond gives nine.
  struct Case {
    nanoseconds extra;
    const char* text;
  } cases[] = {
      {nanoseconds(0), "2026-01-01T00:00:00+00:00"},
      {milliseconds(250), "2026-01-01T00:00:00.250+00:00"},
      {nanoseconds(250'001'000), "2026-01-01T00:00:00.250001+00:00"},
      {nanoseconds(1), "2026-01-01T00:00:00.000000001+00:00"},
      {seconds(86399), "2026-01-01T23:59:59+00:00"},
  };
  for (const auto& c : cases) {
    // The explicit cast is needed because nanoseconds do not convert implicitly to a system_clock
    // tick that is coarser.
    EXPECT_EQ(rfc3339_utc(base + std::chrono::duration_cast<system_clock::duration>(c.extra)),
              c.text);
  }
}

TEST(TimeText, ParsesAnyOffset) {
  EXPECT_EQ(parse_rfc3339("2026-01-01T00:00:00+00:00"), 1767225600);
  // The offset is subtracted and the fraction dropped: 05:30:00.123 at +05:30 is midnight UTC, the
  // same second as the line above. The next case lies one hour earlier, so 1767225600 - 3600 =
  // 1767222000.
  EXPECT_EQ(parse_rfc3339("2026-01-01T05:30:00.123+05:30"), 1767225600);
  EXPECT_EQ(parse_rfc3339("2025-12-31T23:00:00.5Z"), 1767222000);
  // Refused are a missing time, a missing offset, text after the offset, and days or months that
  // the calendar lacks, such as 30 February. Nothing is rolled over into the next month.
  for (const char* bad : {"", "2026-01-01", "2026-02-30T00:00:00Z", "2026-01-01T00:00:00",
                          "2026-01-01T00:00:00Zjunk", "2026-13-01T00:00:00Z"}) {
    EXPECT_FALSE(parse_rfc3339(bad).has_value()) << bad;
  }
}

TEST(ManifestText, IsIndentedInFixedOrderWithoutTrailingLineBreak) {
  // The name mixes a quote, a tab and a control character, which must be escaped, with Devanagari
  // letters, which must stay as plain UTF-8. The space after \x01 also ends the hex escape.
  Manifest m{"0.2.0", 9, "2026-01-01T00:00:00+00:00", "Desk \"A\"\t\x01 मेज", 2, 3, 4};
  EXPECT_EQ(manifest_text(m),
            "{\n"
            "  \"app_version\": \"0.2.0\",\n"
            "  \"schema\": 9,\n"
            "  \"created_at\": \"2026-01-01T00:00:00+00:00\",\n"
            "  \"computer\": \"Desk \\\"A\\\"\\t\\u0001 मेज\",\n"
            "  \"members\": 2,\n"
            "  \"transactions\": 3,\n"
            "  \"holdings\": 4\n"
            "}");
  // Reading the text back must undo the escaping exactly.
  EXPECT_EQ(parse_manifest(manifest_text(m))->computer, m.computer);
}

TEST(ManifestRecord, ReadsOnlyExactRecords) {
  const std::string good =
      R"({"app_version":"0.2.0","schema":9,"created_at":"t","computer":"c","members":1,)"
      R"("transactions":2,"holdings":3})";
  // Unknown fields, outer white space and a positional array are accepted, and the schema may be
  // negative. Numbers must be written as integers: 10.0 and 1e1 are refused although both equal
  // ten, and 9223372036854775808 is one more than a signed 64-bit integer holds. Repeated, null
  // and missing fields are refused too.
  struct Case {
    std::string text;
    bool readable;
  } cases[] = {
      {good, true},
      {"  " + good + "\n", true},
      {R"(["0.2.0",-4,"t","c",1,2,3])", true},
      {R"({"extra":[1,{"x":2}],"app_version":"0.2.0","schema":9,"created_at":"t","computer":"c","members":1,"transactions":2,"holdings":3})",
       true},
      {good + " {}", false},
      {R"({"app_version":"0.2.0","schema":"10","created_at":"t","computer":"c","members":1,"transactions":2,"holdings":3})",
       false},
      {R"({"app_version":"0.2.0","schema":10.0,"created_at":"t","computer":"c","members":1,"transactions":2,"holdings":3})",
       false},
      {R"({"app_version":"0.2.0","schema":1e1,"created_at":"t","computer":"c","members":1,"transactions":2,"holdings":3})",
       false},
      {R"({"app_version":"0.2.0","schema":9223372036854775808,"created_at":"t","computer":"c","members":1,"transactions":2,"holdings":3})",
       false},
      {R"({"app_version":"0.2.0","schema":9,"schema":9,"created_at":"t","computer":"c","members":1,"transactions":2,"holdings":3})",
       false},
      {R"({"app_version":"0.2.0","schema":9,"created_at":"t","computer":null,"members":1,"transactions":2,"holdings":3})",
       false},
      {R"({"app_version":"0.2.0","schema":9,"created_at":"t","computer":"c","members":1,"transactions":2})",
       false},
      {R"(["0.2.0",9,"t","c",1,2])", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_manifest(c.text).has_value(), c.readable) << c.text;
  }
}

TEST(KeyFileRecord, NeedsEveryFieldAndSaneKeyDerivation) {
  // Wraps the given derivation settings in an otherwise constant record, so that a verdict can be
  // traced to the settings alone.
  auto with_kdf = [](const std::string& kdf) {
    return R"({"version":7,"kdf":)" + kdf +
           R"(,"pw_salt":"zz","pw_wrapped":"","rc_salt":"","rc_wrapped":"","created_at":""})";
  };
  // The number limits work at two levels: 4294967296 does not fit 32 bits at all, while 4294967295
  // fits but asks for too much memory. The last row has sound settings and fails only because
  // created_at is absent.
  struct Case {
    std::string text;
    bool usable;
  } cases[] = {
      {testing::key_file_text(), true},
      {with_kdf(R"({"m_cost":65536,"t_cost":3,"p_cost":1})"), true},
      {with_kdf("[65536,3,1]"), true},
      {R"([1,[65536,3,1],"a","b","c","d","e"])", true},
      {with_kdf(R"({"m_cost":65536,"t_cost":3})"), false},
      {with_kdf(R"({"m_cost":4294967296,"t_cost":3,"p_cost":1})"), false},
      {with_kdf(R"({"m_cost":-1,"t_cost":3,"p_cost":1})"), false},
      {with_kdf(R"({"m_cost":65536,"m_cost":65536,"t_cost":3,"p_cost":1})"), false},
      // Settings that would make an unlock allocate or compute without end.
      {with_kdf(R"({"m_cost":4294967295,"t_cost":3,"p_cost":1})"), false},
      {with_kdf(R"({"m_cost":65536,"t_cost":100000,"p_cost":1})"), false},
      {with_kdf(R"({"m_cost":65536,"t_cost":0,"p_cost":1})"), false},
      {with_kdf(R"({"m_cost":4,"t_cost":3,"p_cost":1})"), false},
      {R"({"version":1,"kdf":[65536,3,1],"pw_salt":"a","pw_wrapped":"b","rc_salt":"c","rc_wrapped":"d"})",
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_usable_key_file(c.text), c.usable) << c.text;
  }
}

}  // namespace
}  // namespace brisvale::backup
