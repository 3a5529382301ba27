#include "core/utf8.h"
#include "providers/text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "providers/fetch.h"

namespace brisvale::providers {
namespace {

TEST(Dates, DayMonthNameYear) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"7-jan-2024", "2024-01-07"},
      {" 14-DEC-2024 ", "2024-12-14"},
      {"29-Feb-2024", "2024-02-29"},
      {"29-Feb-2023", std::nullopt},
      {"14-Dec-24", "0024-12-14"},
      {"14-December-2024", std::nullopt},
      {"14-12-2024", std::nullopt},
      {"2024-12-14", std::nullopt},
      {"", std::nullopt},
      {"14-Dec-20245", std::nullopt},
      {"14-Dec- 2024", "2024-12-14"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(to_iso_date(text), expected) << text;
}

TEST(Dates, UtcDayOfAChartTime) {
  EXPECT_EQ(utc_date_text(1700000000), "2023-11-14");  // 22:13:20 UTC
  EXPECT_EQ(utc_date_text(-1), "1969-12-31");
  EXPECT_EQ(utc_date_text(0), "1970-01-01");
  EXPECT_EQ(utc_date_text(days_from_civil(2024, 2, 29) * 86400 + 86399), "2024-02-29");
  EXPECT_EQ(utc_date_text(days_from_civil(10000, 1, 1) * 86400), "+10000-01-01");
  EXPECT_EQ(utc_date_text(INT64_MAX), std::nullopt);
  EXPECT_EQ(utc_date_text(INT64_MIN), std::nullopt);
}

TEST(Decimal, ReadsTheWholeTextOrNothing) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"105.4489", 105.4489}, {"-1.5e2", -150},
      {"+.5", 0.5},           {"5.", 5},
      {"1E-2", 0.01},         {"", std::nullopt},
      {"-", std::nullopt},    {"1,234.5", std::nullopt},
      {" 1", std::nullopt},   {"1 ", std::nullopt},
      {"N.A.", std::nullopt}, {"1e", std::nullopt},
      {".", std::nullopt},    {"0x10", std::nullopt},
      {"1e999", INFINITY},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_decimal(text), expected) << text;
  EXPECT_EQ(parse_decimal("-Infinity"), -INFINITY);
  EXPECT_TRUE(std::isnan(*parse_decimal("NaN")));
}

TEST(PlainText, IllFormedBytesBecomeReplacementCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ok \xC3\xA9", "ok \xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // one maximal subpart
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBFkept", "\xEF\xBB\xBFkept"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(to_valid_utf8(bytes), text);
}

TEST(PlainText, StatusCodesWithTheirPhrases) {
  EXPECT_EQ(status_text(503), "503 Service Unavailable");
  EXPECT_EQ(status_text(203), "203 Non Authoritative Information");
  EXPECT_EQ(status_text(418), "418 I'm a teapot");
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

TEST(PlainText, LinesAndTrimming) {
  EXPECT_EQ(text_lines("a\r\nb\rc\n\nd\n"), (std::vector<std::string_view>{"a", "b\rc", "", "d"}));
  EXPECT_TRUE(text_lines("").empty());
  EXPECT_EQ(trim_unicode("\xE3\x80\x80 x\xC2\xA0y\xE2\x80\xAF\t"), "x\xC2\xA0y");
  EXPECT_EQ(trim_unicode("\xEF\xBB\xBF"), "\xEF\xBB\xBF");  // a byte-order mark is not space
}

}  // namespace
}  // namespace brisvale::providers
