// BIFF8 records LibreOffice does not write, in compound files the test builds itself.
#include <gtest/gtest.h>

#include "core/command_error.h"
#include "sheets/read_sheet_rows.h"
#include "workbook_builder.h"

namespace brisvale::sheets {
namespace {

using namespace testing;

std::string xf(std::uint16_t format) { return biff(0x00E0, le(0, 2) + le(format, 2) + le(0, 16)); }

std::string globals(bool date1904) {
  std::string out = biff(0x0022, le(date1904 ? 1 : 0, 2));
  out += biff(0x041E, le(164, 2) + biff_string("yyyy\\-mm\\-dd"));
  out += xf(0) + xf(14) + xf(164) + xf(2);
  // Two shared strings; the second breaks off after ten single-byte characters and goes on
  // in a CONTINUE record, in two-byte characters.
  std::string sst =
      le(2, 4) + le(2, 4) + biff_string("first") + le(20, 2) + le(0, 1) + "abcdefghij";
  std::string rest = le(1, 1);
  for (char16_t c : std::u16string(u"KLMN₹PQRST")) rest += le(c, 2);
  return out + biff(0x00FC, sst) + biff(0x003C, rest);
}

std::string cells() {
  std::string r;
  r += biff(0x0204, biff_cell(0, 0) + biff_string(" label "));   // LABEL
  r += biff(0x0205, biff_cell(0, 1) + le(1, 1) + le(0, 1));      // BOOLERR true
  r += biff(0x0205, biff_cell(0, 2) + le(0x07, 1) + le(1, 1));   // BOOLERR #DIV/0!
  r += biff(0x027E, biff_cell(0, 3) + le((123u << 2) | 3, 4));   // RK 1.23
  r += biff(0x0203, biff_cell(1, 0, 1) + le_double(0));          // NUMBER, date style
  r += biff(0x027E, biff_cell(1, 1, 2) + le((1u << 2) | 2, 4));  // RK 1, custom date
  r += biff(0x00FD, biff_cell(1, 2) + le(1, 4));                 // LABELSST
  r += biff(0x0203, biff_cell(1, 3, 3) + le_double(-2.5));       // NUMBER, "0.00"
  auto formula = [](std::uint16_t col, const std::string& result) {
    return biff(0x0006, biff_cell(2, col) + result + le(0, 2) + le(0, 4) + le(0, 2));
  };
  r += formula(0, le(0, 6) + le(0xFFFF, 2)) + biff(0x0207, biff_string("formula text"));
  r += formula(1, le(1, 2) + le(1, 1) + le(0, 3) + le(0xFFFF, 2));     // boolean true
  r += formula(2, le(2, 2) + le(0x2A, 1) + le(0, 3) + le(0xFFFF, 2));  // #N/A
  r += formula(3, le(3, 6) + le(0xFFFF, 2));                           // empty text
  r += formula(4, le_double(0.1 + 0.2));
  // An embedded chart is a substream of its own: its records are none of the sheet's.
  r += biff_bof(0x0020) + biff(0x0203, biff_cell(9, 9) + le_double(99)) + biff(0x000A);
  r += biff(0x00D6, biff_cell(3, 1) + biff_string("rich") + le(1, 2) + le(0, 4));  // RSTRING
  return r;
}

TEST(Xls, ReadsRecordsOfEveryKind) {
  const std::vector<XlsSheet> sheets = {
      {"Cells", 0, cells()},
      {"Chart", 2, ""},
      {"Last", 0, biff(0x027E, biff_cell(0, 0) + le((7u << 2) | 2, 4))},
  };
  const Rows expected = {
      {"label", "true", "", "1.23"},
      {"1904-01-01", "1904-01-02", "abcdefghijKLMN₹PQRST", "-2.5"},
      {"formula text", "true", "", "", "0.30000000000000004"},
      {"", "rich"},
      {},  // the chart sheet adds only its separator
      {},
      {"7"},
  };
  EXPECT_EQ(read_sheet_rows(compound_file(biff_workbook(globals(true), sheets))), expected);
}

TEST(Xls, EncryptedWorkbooksAreNotRead) {
  const std::string stream = biff_workbook(
      biff(0x002F, le(1, 2) + std::string(52, '\0')) + globals(false), {{"S", 0, cells()}});
  try {
    read_sheet_rows(compound_file(stream));
    FAIL() << "read an encrypted workbook";
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "Not a readable spreadsheet: Cannot detect file format");
  }
}

TEST(Xls, ASheetThatRunsOffTheStreamIsSkipped) {
  std::string stream = biff_workbook(globals(false), {{"A", 0, cells()}, {"B", 0, cells()}});
  // Point the first sheet beyond the stream's end.
  const auto bound = stream.find(std::string("\x85\x00", 2));
  stream.replace(bound + 4, 4, le(1'000'000, 4));
  const Rows rows = read_sheet_rows(compound_file(stream));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), (Row{"label", "true", "", "1.23"}));
  EXPECT_EQ(rows.size(), 4u);  // only the second sheet, without a separator
}

}  // namespace
}  // namespace brisvale::sheets
