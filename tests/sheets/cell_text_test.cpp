#include "sheets/cell_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisvale::sheets {
namespace {

TEST(CellText, Floats) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {45000.0, "45000"},
      {42.0, "42"},
      {-0.0, "0"},
      {-5.0, "-5"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-7, "0.0000001"},
      {-1.5e-10, "-0.00000000015"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1000000000000000"},
      {-1e15, "-1000000000000000"},
      {1234567890123456789.0, "1234567890123456800"},
      {1e20, "100000000000000000000"},
      {123456.789, "123456.789"},
      {1e15 + 0.5, "1000000000000000.5"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.value;
  EXPECT_EQ(float_text(5e-324), "0." + std::string(323, '0') + "5");
}

TEST(CellText, Integers) {
  EXPECT_EQ(integer_text(0), "0");
  EXPECT_EQ(integer_text(-42), "-42");
  EXPECT_EQ(integer_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(CellText, DatesFromSerials) {
  const struct {
    double serial;
    bool date1904;
    const char* text;
  } cases[] = {
      {1, false, "1900-01-01"},
      {59, false, "1900-02-28"},
      {60, false, "1900-02-28"},  // the 29 February 1900 that never was
      {61, false, "1900-03-01"},
      {0, false, "1899-12-31"},
      {0.5, false, "1899-12-31"},
      {-1, false, "1899-12-30"},
      {-2, false, "1899-12-29"},
      {0.75, false, "1899-12-31"},  // a time of day
      {1.5, false, "1900-01-01"},   // a duration of 36 hours
      {45382, false, "2024-03-31"},
      {45382.999999995, false, "2024-04-01"},  // within half a millisecond of midnight
      {45382.9999, false, "2024-03-31"},
      {0, true, "1904-01-01"},
      {43920, true, "2024-03-31"},
      {-1462, true, "1899-12-31"},       // shifted below 60, so one day is added
      {2958466, false, "+10000-01-01"},  // 9999-12-31 plus one
      {-700000, false, "-0017-06-19"},   // below 60, so one day later
      {1e12, false, "1000000000000"},    // beyond the calendar: the serial's own digits
  };
  for (const auto& c : cases) EXPECT_EQ(date_text(c.serial, c.date1904), c.text) << c.serial;
  EXPECT_EQ(date_text(1e300, true), "1" + std::string(300, '0'));
  EXPECT_EQ(date_text(2.5e10, false), "25000000000");
  EXPECT_EQ(date_text(std::nan(""), false), "NaN");
}

TEST(CellText, TrimsUnicodeWhiteSpace) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  padded\t", "padded"},
      {"\u00A0no-break\u00A0", "no-break"},
      {"\u3000ideographic\u2029", "ideographic"},
      {"\u0085\u2000\u200A\u202F\u205F\u1680x", "x"},
      {"inner  space", "inner  space"},
      {" \t\r\n\v\f ", ""},
      {"₹ 100 ", "₹ 100"},
      {"\u200Bzero width\u200B", "\u200Bzero width\u200B"},  // not white space
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmed_text(c.in), c.out) << c.in;
  // Stray bytes are kept as they are, never read past.
  EXPECT_EQ(trimmed_text("\xE2\x80"), "\xE2\x80");
  EXPECT_EQ(trimmed_text(" \xFF "), "\xFF");
}

TEST(CellText, IsoDateTimeKeepsTenCharacters) {
  EXPECT_EQ(iso_date_time_text("2024-03-31T10:15:00"), "2024-03-31");
  EXPECT_EQ(iso_date_time_text("2024-03"), "2024-03");
  EXPECT_EQ(iso_date_time_text("₹₹₹₹₹₹₹₹₹₹₹₹"), "₹₹₹₹₹₹₹₹₹₹");
}

}  // namespace
}  // namespace brisvale::sheets
