// Damaged workbooks: truncated and mutated copies of the fixtures must end in rows or in an
// error text, never in a crash or a hang. Deterministic, so a failure can be replayed.
#include <gtest/gtest.h>

#include <random>

#include "core/command_error.h"
#include "sheets/read_sheet_rows.h"
#include "workbook_builder.h"

namespace brisvale::sheets {
namespace {

using namespace testing;

// Reads the bytes; counts how the read ended so the test can tell it exercised both ends.
struct Outcomes {
  int rows = 0;
  int errors = 0;
  void read(FileBytes bytes) {
    try {
      read_sheet_rows(std::move(bytes));
      ++rows;
    } catch (const CommandError&) {
      ++errors;
    }
  }
};

FileBytes mutated(FileBytes bytes, std::mt19937& random) {
  const int flips = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < flips && !bytes.empty(); ++i) {
    const std::size_t at = random() % bytes.size();
    switch (random() % 3) {
      case 0:
        bytes[at] = static_cast<std::uint8_t>(random());
        break;
      case 1:
        bytes[at] = 0xFF;
        break;
      default:
        bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    }
  }
  return bytes;
}

TEST(Robustness, DamagedXlsFiles) {
  std::mt19937 random(20240331);
  Outcomes outcomes;
  for (const char* name : {"source.xls", "date1904.xls", "long.xls"}) {
    const FileBytes original = fixture(name);
    for (std::size_t size = 0; size < original.size(); size += 97) {
      outcomes.read(FileBytes(original.begin(), original.begin() + size));
    }
    for (int i = 0; i < 1500; ++i) outcomes.read(mutated(original, random));
  }
  EXPECT_GT(outcomes.rows, 0);
  EXPECT_GT(outcomes.errors, 0);
}

TEST(Robustness, DamagedZipPackages) {
  std::mt19937 random(1904);
  Outcomes outcomes;
  for (const char* name : {"source.xlsx", "source.ods"}) {
    const FileBytes original = fixture(name);
    for (std::size_t size = 0; size < original.size(); size += 131) {
      outcomes.read(FileBytes(original.begin(), original.begin() + size));
    }
    for (int i = 0; i < 300; ++i) outcomes.read(mutated(original, random));
  }
  EXPECT_GT(outcomes.errors, 0);
}

// Zip damage mostly stops at the checksum; these damage the parts themselves.
TEST(Robustness, DamagedPartsInsideThePackage) {
  std::mt19937 random(7);
  Outcomes outcomes;
  const std::string sheet =
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\">"
      "<v>45382</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>x_x0041_</t></is></c></row>"
      "<row r=\"3\"><c r=\"XFD3\" t=\"b\"><v>1</v></c></row></sheetData></worksheet>";
  const std::string strings = "<sst><si><r><t>a</t></r><rPh><t>b</t></rPh></si></sst>";
  const std::string styles =
      "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]:mm&quot;x&quot;\"/>"
      "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
  auto as_string = [](const FileBytes& b) { return std::string(b.begin(), b.end()); };
  auto as_bytes = [](const std::string& s) { return FileBytes(s.begin(), s.end()); };
  for (int i = 0; i < 300; ++i) {
    Parts parts = {
        {"_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}})},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"A\" "
         "r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         relationships({{"worksheet", "a.xml"}, {"sharedStrings", "s.xml"}, {"styles", "st.xml"}})},
        {"xl/a.xml", as_string(mutated(as_bytes(sheet), random))},
        {"xl/s.xml", as_string(mutated(as_bytes(strings), random))},
        {"xl/st.xml", as_string(mutated(as_bytes(styles), random))},
    };
    outcomes.read(zip_package(parts));
  }
  const std::string content =
      "<office:document-content><office:body><office:spreadsheet><table:table table:name=\"S\">"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
      "office:value-type=\"string\"><text:p>a<text:s text:c=\"3\"/><text:span>b</text:span>"
      "</text:p><office:annotation><text:p>n</text:p></office:annotation></table:table-cell>"
      "<table:table-cell table:number-columns-repeated=\"3\" office:value-type=\"date\" "
      "office:date-value=\"2024-03-31\"/></table:table-row></table:table><table:table/>"
      "</office:spreadsheet></office:body></office:document-content>";
  for (int i = 0; i < 300; ++i) {
    outcomes.read(zip_package({{"content.xml", as_string(mutated(as_bytes(content), random))}}));
  }
  XlsbParts book;
  book.shared = {"one", "two"};
  book.styles = xlsb_styles({0, 14, 164}, {u"yyyy"});
  const std::string data = xlsb_row(0) + record(0x0007, cell(0) + le(1, 4)) +
                           record(0x0005, cell(1, 1) + le_double(45382)) + xlsb_row(2) +
                           record(0x0006, cell(3) + wide(u"text")) +
                           record(0x0002, cell(4, 2) + rk_int(61));
  for (int i = 0; i < 300; ++i) {
    XlsbParts damaged = book;
    damaged.sheets = {{u"S", as_string(mutated(as_bytes(xlsb_sheet(data)), random))}};
    damaged.styles = as_string(mutated(as_bytes(book.styles), random));
    outcomes.read(xlsb_package(damaged));
  }
  EXPECT_GT(outcomes.rows, 0);
}

}  // namespace
}  // namespace brisvale::sheets
