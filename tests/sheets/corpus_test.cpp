// Workbooks written by other programs (see data/corpus/SOURCES.md).
#include <gtest/gtest.h>

#include "core/command_error.h"
#include "sheets/read_sheet_rows.h"
#include "workbook_builder.h"

namespace brisvale::sheets {
namespace {

using testing::fixture;

// Four sheets: visible, hidden, very hidden, and a chart sheet, which has no cells and so
// adds only its separator, in both binary formats alike.
TEST(Corpus, AChartSheetGivesNoRowsInEitherBinaryFormat) {
  const Rows expected = {
      {"1", "2"},
      {"3", "4"},
      {"5", "6"},
      {},
      {"This workbook contains 4 sheets: Visible, Hidden, VeryHidden and Chart"},
      {},
      {},
      {},
  };
  EXPECT_EQ(read_sheet_rows(fixture("corpus/any_sheets.xls")), expected);
  EXPECT_EQ(read_sheet_rows(fixture("corpus/any_sheets.xlsb")), expected);
}

// XML turns CR LF and a lone CR into LF before anything reads it; an escaped CR is a CR.
TEST(Corpus, LineEndsInsideXmlTextBecomeLineFeeds) {
  const Rows rich = read_sheet_rows(fixture("corpus/richtext-namespaced.xlsx"));
  ASSERT_FALSE(rich.empty());
  ASSERT_GE(rich[0].size(), 8u);
  EXPECT_EQ(rich[0][0], "inline string\nLine 2\nLine 3");
  EXPECT_EQ(rich[0][7], "shared string\nLine 2\nLine 3");

  const Rows escaped = read_sheet_rows(fixture("corpus/has_x000D_.xlsx"));
  ASSERT_EQ(escaped.size(), 1u);
  EXPECT_EQ(escaped[0][0], "ABC\r\nDEF");
}

TEST(Corpus, APasswordProtectedWorkbookIsRefused) {
  try {
    read_sheet_rows(fixture("corpus/pass_protected.xlsx"));
    FAIL() << "read";
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "Not a readable spreadsheet: Cannot detect file format");
  }
}

}  // namespace
}  // namespace brisvale::sheets
