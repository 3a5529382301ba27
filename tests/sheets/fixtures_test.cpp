// Workbooks written by LibreOffice from the flat sources in data/ (see make_fixtures.sh).
#include <gtest/gtest.h>

#include "core/command_error.h"
#include "sheets/read_sheet_rows.h"
#include "workbook_builder.h"

namespace brisvale::sheets {
namespace {

using testing::fixture;

// What every format gives for the source workbook. LibreOffice stores a few values
// differently per format; those rows are patched per format below.
Rows source_rows() {
  return {
      {"kind", "value"},
      {"integer", "42"},
      {"long", "1234567890123456"},
      {"fraction", "2.5"},
      {"negative", "-17.25"},
      {"sum", "0.30000000000000004"},
      {"boolean", "true", "false"},
      {"error", "", "after error"},  // an error keeps its column
      {"formula text", "abcd"},
      {"padded", "pad ded"},  // a text of only spaces is empty, so dropped at the end
      {},
      {"date", "2024-03-31"},
      {"custom date", "2023-04-01"},  // dd/mm/yyyy with a time of day
      {"time", "1899-12-31"},         // 18:00 is serial 0.75
      {"negative integer", "-5"},
      {"big", "100000000000000000000"},
      {"rich", "bold and plain"},
      {"", "", "", "far"},
      {"कर ₹", "0.0000001"},
      {},                // separator before the hidden sheet
      {"hidden value"},  // its values start at C3
      {},                // separator before the sheet without values, which adds nothing else
      {},                // separator before the serials
      {"1899-12-31", "1900-02-28", "1900-02-28", "1900-03-01"},  // serials 0, 59, 60, 61
  };
}

TEST(Fixtures, XlsReadsEveryCellKind) {
  EXPECT_EQ(read_sheet_rows(fixture("source.xls")), source_rows());
}

TEST(Fixtures, XlsxReadsEveryCellKind) {
  Rows expected = source_rows();
  // LibreOffice writes xlsx numbers with 15 significant digits.
  expected[2][1] = "1234567890123460";
  expected[5][1] = "0.3";
  EXPECT_EQ(read_sheet_rows(fixture("source.xlsx")), expected);
}

TEST(Fixtures, OdsReadsEveryCellKind) {
  Rows expected = source_rows();
  expected[5][1] = "0.3";           // LibreOffice writes 15 significant digits here too
  expected[13][1] = "PT18H00M00S";  // times are ISO durations in ods
  // ods stores dates as ISO dates, so LibreOffice's own serials (0 is 1899-12-30) show.
  expected.back() = {"1899-12-30", "1900-02-27", "1900-02-28", "1900-03-01"};
  EXPECT_EQ(read_sheet_rows(fixture("source.ods")), expected);
}

TEST(Fixtures, The1904DateSystemInEveryFormat) {
  const Rows expected = {{"1904-01-01", "2024-03-31", "7"}};
  for (const char* name : {"date1904.xls", "date1904.xlsx", "date1904.ods"}) {
    EXPECT_EQ(read_sheet_rows(fixture(name)), expected) << name;
  }
}

TEST(Fixtures, XlsTextsRunOnInContinueRecords) {
  const Rows rows = read_sheet_rows(fixture("long.xls"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "₹" + std::string(9000, 'x'));
  std::string abab;
  for (int i = 0; i < 5000; ++i) abab += "ab";
  EXPECT_EQ(rows[1][0], abab);
  EXPECT_EQ(rows[2], Row{"after"});
}

TEST(Fixtures, FailureTexts) {
  auto error_of = [](std::vector<std::uint8_t> bytes) {
    try {
      read_sheet_rows(std::move(bytes));
    } catch (const CommandError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(error_of({}), "The file is empty.");
  const std::string csv = "date,amount\n2024-03-31,100\n";
  EXPECT_EQ(error_of({csv.begin(), csv.end()}),
            "Not a readable spreadsheet: Cannot detect file format");
  for (const char* name : {"source.xls", "source.xlsx", "source.ods"}) {
    std::vector<std::uint8_t> bytes = fixture(name);
    bytes.resize(bytes.size() / 2);
    EXPECT_EQ(error_of(bytes), "Not a readable spreadsheet: Cannot detect file format") << name;
  }
}

}  // namespace
}  // namespace brisvale::sheets
