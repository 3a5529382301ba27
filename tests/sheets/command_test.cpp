// `sheet_rows` through the dispatcher, as the page calls it.
#include <gtest/gtest.h>

#include "support/test_context.h"
#include "workbook_builder.h"

namespace brisvale::sheets {
namespace {

using brisvale::testing::TestApp;

Json bytes_arg(const std::vector<std::uint8_t>& bytes) {
  Json array = Json::array();
  for (std::uint8_t b : bytes) array.push_back(b);
  return Json{{"bytes", std::move(array)}};
}

TEST(SheetRowsCommand, AnswersRowsOfTextsForEveryFormat) {
  TestApp app;
  for (const char* name : {"date1904.xls", "date1904.xlsx", "date1904.ods"}) {
    const Json rows = app.ok("sheet_rows", bytes_arg(testing::fixture(name)));
    EXPECT_EQ(to_wire(rows), R"([["1904-01-01","2024-03-31","7"]])") << name;
  }
  testing::XlsbParts book;
  book.sheets.emplace_back(
      u"A",
      testing::xlsb_sheet(testing::xlsb_row(0) +
                          testing::record(0x0006, testing::cell(1) + testing::wide(u"\"q\""))));
  book.sheets.emplace_back(u"B", testing::xlsb_sheet(""));
  EXPECT_EQ(to_wire(app.ok("sheet_rows", bytes_arg(testing::xlsb_package(book)))),
            R"([["\"q\""],[]])");
}

TEST(SheetRowsCommand, ReaderFailuresPassUnchanged) {
  TestApp app;
  EXPECT_EQ(app.error("sheet_rows", Json{{"bytes", Json::array()}}), "The file is empty.");
  EXPECT_EQ(app.error("sheet_rows", bytes_arg({'a', ',', 'b', '\n'})),
            "Not a readable spreadsheet: Cannot detect file format");
  testing::XlsbParts book;
  book.sheets.emplace_back(u"A", "");
  std::vector<std::uint8_t> truncated = testing::xlsb_package(book);
  truncated.resize(truncated.size() - 30);
  EXPECT_EQ(app.error("sheet_rows", bytes_arg(truncated)),
            "Not a readable spreadsheet: Cannot detect file format");
}

TEST(SheetRowsCommand, RefusesAnythingButAnArrayOfBytes) {
  TestApp app;
  const std::string prefix =
      "invalid args `bytes` for command `sheet_rows`: [json.exception.type_error.302] ";
  const struct {
    const char* bytes;
    const char* reason;
  } cases[] = {
      {R"("AAEC")", "invalid type: string \"AAEC\", expected an array of bytes"},
      {"null", "invalid type: null, expected an array of bytes"},
      {"[0, 255, 256]",
       "invalid value: integer `256`, expected an integer from 0 to 255 (element 2)"},
      {"[-1, 300]", "invalid value: integer `-1`, expected an integer from 0 to 255 (element 0)"},
      {"[1.5]",
       "invalid value: floating point `1.5`, expected an integer from 0 to 255 (element 0)"},
      {"[1e2]",
       "invalid value: floating point `100.0`, expected an integer from 0 to 255 (element 0)"},
      {"[1, \"2\"]", "invalid value: string \"2\", expected an integer from 0 to 255 (element 1)"},
      {"[true]", "invalid value: boolean `true`, expected an integer from 0 to 255 (element 0)"},
      {"[[1]]", "invalid value: array, expected an integer from 0 to 255 (element 0)"},
      {"[null]", "invalid value: null, expected an integer from 0 to 255 (element 0)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app.error("sheet_rows", Json{{"bytes", Json::parse(c.bytes)}}), prefix + c.reason)
        << c.bytes;
  }
  EXPECT_EQ(app.error("sheet_rows", Json::object()),
            "invalid args `bytes` for command `sheet_rows`: command sheet_rows missing required "
            "key bytes");
}

}  // namespace
}  // namespace brisvale::sheets
