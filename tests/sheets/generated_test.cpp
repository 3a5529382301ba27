// Workbooks the tests build themselves: xlsb (no free writer exists for it) and xlsx and ods
// parts in forms LibreOffice does not write.
#include <gtest/gtest.h>

#include "core/command_error.h"
#include "sheets/read_sheet_rows.h"
#include "workbook_builder.h"

namespace brisvale::sheets {
namespace {

using namespace testing;

constexpr const char* kTooManyRows =
    "This file has more than 50,000 rows, far more than any statement or list of deposits, so it "
    "was not read. Check that you chose the right file.";

std::string error_of(std::vector<std::uint8_t> bytes) {
  try {
    read_sheet_rows(std::move(bytes));
  } catch (const CommandError& e) {
    return e.what();
  }
  return "no error";
}

XlsbParts sample_xlsb() {
  XlsbParts book;
  book.shared = {"shared one", "  spaced  "};
  // Styles: 0 General, 1 built-in date (14), 2 custom date, 3 a number format.
  book.styles = xlsb_styles({0, 14, 164, 4}, {u"dd/mm/yyyy;@"});
  std::string data;
  data += xlsb_row(0);
  data += record(0x0007, cell(0) + le(0, 4));                 // shared string
  data += record(0x0002, cell(1) + rk_int(42));               // RK integer
  data += record(0x0002, cell(2) + le((1234u << 2) | 3, 4));  // RK integer / 100
  data += record(0x0005, cell(3) + le_double(2.5));           // real
  data += xlsb_row(1);
  data += record(0x0004, cell(0) + le(1, 1));            // boolean
  data += record(0x0003, cell(1) + le(0x07, 1));         // #DIV/0!
  data += record(0x0006, cell(2) + wide(u" inline\t"));  // inline string
  data += record(0x0001, cell(3, 3));                    // formatting only
  data += xlsb_row(2);
  data += record(0x0005, cell(0, 1) + le_double(45382));              // a date
  data += record(0x0002, cell(1, 2) + rk_int(60));                    // the 1900 leap day
  data += record(0x0009, cell(2) + le_double(0.1 + 0.2) + le(0, 2));  // formula number
  data += record(0x0008, cell(3) + wide(u"calc") + le(0, 2));         // formula text
  data += record(0x000A, cell(4) + le(0, 1) + le(0, 2));              // formula boolean
  data += record(0x000B, cell(5) + le(0x2A, 1) + le(0, 2));           // formula #N/A
  data += xlsb_row(4);
  data += record(0x003E, cell(1) + le(1, 1) + wide(u"rich") + le(0, 4));  // rich string
  data += record(0x0005, cell(2) + le_double(1e15));
  data += record(0x0005, cell(3, 3) + le_double(-0.0));
  data += record(0x0007, cell(4) + le(1, 4));
  data += record(0x0007, cell(5) + le(99, 4));  // no such shared string: no value
  book.sheets.emplace_back(u"Data", xlsb_sheet(data));
  book.sheets.emplace_back(u"Hidden",
                           xlsb_sheet(xlsb_row(3) + record(0x0006, cell(2) + wide(u"hidden"))));
  book.sheets.emplace_back(u"Gone", "");
  book.sheets.emplace_back(u"Blank", xlsb_sheet(xlsb_row(0) + record(0x0001, cell(0))));
  book.sheets.emplace_back(u"Last", xlsb_sheet(xlsb_row(7) + record(0x0002, cell(0) + rk_int(-3))));
  book.hidden = {1};
  book.missing = {2};
  return book;
}

TEST(Xlsb, ReadsEveryCellRecord) {
  const Rows expected = {
      {"shared one", "42", "12.34", "2.5"},
      {"true", "", "inline"},
      {"2024-03-31", "1900-02-28", "0.30000000000000004", "calc", "false"},
      {},
      {"", "rich", "1000000000000000", "0", "spaced"},
      {},  // the hidden sheet follows; the sheet without a part adds nothing
      {"hidden"},
      {},  // a sheet with only formatted cells adds only its separator
      {},
      {"-3"},
  };
  EXPECT_EQ(read_sheet_rows(xlsb_package(sample_xlsb())), expected);
}

TEST(Xlsb, NoSeparatorBeforeTheFirstRows) {
  XlsbParts book;
  book.sheets.emplace_back(u"Empty", xlsb_sheet(""));
  book.sheets.emplace_back(u"Rows", xlsb_sheet(xlsb_row(2) + record(0x0002, cell(0) + rk_int(1))));
  EXPECT_EQ(read_sheet_rows(xlsb_package(book)), Rows{{"1"}});
}

TEST(Xlsb, The1904DateSystem) {
  XlsbParts book;
  book.date1904 = true;
  book.styles = xlsb_styles({0, 14});
  book.sheets.emplace_back(u"S",
                           xlsb_sheet(xlsb_row(0) + record(0x0005, cell(0, 1) + le_double(0))));
  EXPECT_EQ(read_sheet_rows(xlsb_package(book)), Rows{{"1904-01-01"}});
}

TEST(Xlsb, ADamagedSheetIsSkipped) {
  XlsbParts book = sample_xlsb();
  // A record that claims more bytes than its part holds.
  book.sheets[0].second = xlsb_sheet(xlsb_row(0)) + varint(0x0005) + varint(4000) + "xx";
  const Rows rows = read_sheet_rows(xlsb_package(book));
  EXPECT_EQ(rows.front(), Row{"hidden"});
}

// An xlsx as other writers make it: prefixed elements, no cell references, inline strings,
// ISO date cells, escaped characters and phonetic runs.
FileBytes odd_xlsx(const std::string& sheet_data, bool date1904 = false) {
  const std::string ns =
      "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  return zip_package({
      {"_rels/.rels", relationships({{"officeDocument", "/xl/workbook.xml"}})},
      {"xl/workbook.xml",
       "<x:workbook " + ns + "><x:workbookPr date1904=\"" + (date1904 ? "1" : "0") +
           "\"/><x:sheets><x:sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
           "<x:sheet name=\"B\" sheetId=\"2\" state=\"veryHidden\" r:id=\"rId9\"/>"
           "</x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels", relationships({{"worksheet", "worksheets/../worksheets/a.xml"},
                                                    {"sharedStrings", "strings.xml"},
                                                    {"styles", "/xl/styles.xml"}})},
      {"xl/strings.xml",
       "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<si><t>plain</t></si>"
       "<si><r><t>ri</t></r><r><t xml:space=\"preserve\">ch </t></r><r><t>text</t></r>"
       "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>"
       "<si><t>line_x000D_break_x005F_x000D_</t></si></sst>"},
      {"xl/styles.xml",
       "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"[$-409]d\\-mmm\\-yy;@\"/>"
       "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00&quot; days&quot;;[Red]\\-#,##0.00\"/>"
       "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/></numFmts>"
       "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
       "<xf numFmtId=\"166\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>"},
      {"xl/worksheets/a.xml",
       "<x:worksheet " + ns + "><x:sheetData>" + sheet_data + "</x:sheetData></x:worksheet>"},
  });
}

TEST(Xlsx, ReadsWhatOtherWritersWrite) {
  const std::string data =
      "<x:row><x:c t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c>"
      "<x:c t=\"s\"><x:v>2</x:v></x:c></x:row>"
      "<x:row><x:c t=\"inlineStr\"><x:is><x:t> inline &amp; &#x20B9; </x:t></x:is></x:c>"
      "<x:c t=\"d\"><x:v>2024-03-31T10:15:00</x:v></x:c><x:c t=\"b\"><x:v>1</x:v></x:c>"
      "<x:c t=\"e\"><x:v>#N/A</x:v></x:c><x:c s=\"1\"/></x:row>"
      "<x:row r=\"4\"><x:c r=\"B4\" s=\"1\"><x:v>45382</x:v></x:c>"
      "<x:c r=\"C4\" s=\"2\"><x:v>45382</x:v></x:c><x:c r=\"D4\" s=\"3\"><x:v>1.5</x:v></x:c>"
      "<x:c r=\"E4\" s=\"4\"><x:v>45382.75</x:v></x:c><x:c r=\"F4\"><x:v>1E-3</x:v></x:c>"
      "<x:c r=\"G4\" t=\"str\"><x:v>  </x:v></x:c></x:row>"
      "<x:row r=\"5\"><x:c r=\"A5\" t=\"s\"><x:v>7</x:v></x:c><x:c "
      "r=\"C5\"><x:f>A1</x:f></x:c></x:row>";
  const Rows expected = {
      {"plain", "rich text", "line\rbreak_x000D_"},
      {"inline & ₹", "2024-03-31", "true"},
      {},
      {"", "2024-03-31", "45382", "1900-01-01", "2024-03-31", "0.001"},
      // Row 5 is not there: a missing shared string and a formula without a value hold
      // nothing, so the used rectangle ends at row 4.
  };
  EXPECT_EQ(read_sheet_rows(odd_xlsx(data)), expected);
}

TEST(Xlsx, WorksheetsInEveryXmlForm) {
  const std::string data =
      "<!-- a comment <x:row> --><?pi x?>"
      "<x:row r='1' x:note=\"a > b\"><x:c r='A1' t='str'><x:v><![CDATA[<kept & raw>]]></x:v>"
      "</x:c><x:c r=\"B1\" t=\"n\"><x:v/></x:c><x:c r=\"C1\" t=\"inlineStr\"><x:is><x:r>"
      "<x:rPr><x:b/></x:rPr><x:t>&#65;&#x42;&lt;&unknown;</x:t></x:r></x:is></x:c>"
      "<x:c r=\"D1\"\n t=\"e\"\n><x:v>#REF!</x:v></x:c><x:c r=\"E1\" t=\"inlineStr\">"
      "<x:is/></x:c><x:c r=\"F1\"><x:v> 12 </x:v></x:c></x:row>";
  EXPECT_EQ(read_sheet_rows(odd_xlsx(data)),
            (Rows{{"<kept & raw>", "", "AB<&unknown;", "", "", "12"}}));

  // The same worksheet in UTF-16 with a byte order mark.
  const std::string utf8 =
      "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>₹ 5</t></is></c></row></sheetData>"
      "</worksheet>";
  std::u16string wide_text(
      u"\uFEFF<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>₹ 5"
      u"</t></is></c></row></sheetData></worksheet>");
  std::string utf16;
  for (char16_t c : wide_text) utf16 += le(c, 2);
  for (const std::string& sheet : {utf8, utf16}) {
    const Parts parts = {
        {"_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}})},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"urn:r\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", relationships({{"worksheet", "a.xml"}})},
        {"xl/a.xml", sheet},
    };
    EXPECT_EQ(read_sheet_rows(zip_package(parts)), Rows{{"₹ 5"}});
  }
}

TEST(Xlsx, The1904DateSystemAndRowsBelowTheTop) {
  const std::string data = "<x:row r=\"3\"><x:c r=\"C3\" s=\"1\"><x:v>0</x:v></x:c></x:row>";
  EXPECT_EQ(read_sheet_rows(odd_xlsx(data, true)), Rows{{"1904-01-01"}});
}

TEST(Xlsx, EntitiesOfADocumentTypeAreNotExpanded) {
  // Put a DTD with entities in front of the sheet: the text keeps the references as written.
  Parts parts = {
      {"_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"A\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", relationships({{"worksheet", "a.xml"}})},
      {"xl/a.xml",
       "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY secret SYSTEM \"file:///etc/passwd\">"
       "<!ENTITY lol \"lol\">]><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&secret;&lol;"
       "</t></is></c></row></sheetData></worksheet>"},
  };
  EXPECT_EQ(read_sheet_rows(zip_package(parts)), Rows{{"&secret;&lol;"}});
}

TEST(Budget, AStrayValueFarDownIsRefused) {
  const std::string data =
      "<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row>"
      "<x:row r=\"16000000\"><x:c r=\"A16000000\"><x:v>1</x:v></x:c></x:row>";
  EXPECT_EQ(error_of(odd_xlsx(data)), kTooManyRows);
}

std::string numbered_rows(std::uint32_t from, std::uint32_t to) {
  std::string data;
  for (std::uint32_t r = from; r <= to; ++r) {
    const std::string n = std::to_string(r);
    data += "<x:row r=\"" + n + "\"><x:c r=\"A" + n + "\"><x:v>" + n + "</x:v></x:c></x:row>";
  }
  return data;
}

TEST(Budget, FiftyThousandRowsAreReadAndOneMoreIsRefused) {
  const Rows rows = read_sheet_rows(odd_xlsx(numbered_rows(1, 50'000)));
  ASSERT_EQ(rows.size(), 50'000u);
  EXPECT_EQ(rows.back(), Row{"50000"});
  EXPECT_EQ(error_of(odd_xlsx(numbered_rows(1, 50'001))), kTooManyRows);
}

TEST(Budget, TooManyRowsAreRefusedBeforeTheRestIsRead) {
  // Read to its end, the tail's address past any sheet would make the sheet unreadable and the
  // answer empty.
  const std::string broken = "<x:row r=\"20000000\"><x:c r=\"A20000000\"><x:v>1</x:v></x:c></x:row>";
  EXPECT_EQ(read_sheet_rows(odd_xlsx(numbered_rows(1, 3) + broken)), Rows{});
  EXPECT_EQ(error_of(odd_xlsx(numbered_rows(1, 50'001) + broken)), kTooManyRows);
}

FileBytes ods_with_rows(const std::string& rows) {
  return zip_package({
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"content.xml",
       "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
       "<office:spreadsheet><table:table table:name=\"S\">" +
           rows + "</table:table></office:spreadsheet></office:body></office:document-content>"},
  });
}

TEST(Budget, AValueRepeatedOverTheWholeSheetIsRefusedAtOnce) {
  const std::string rows =
      "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
      "table:number-columns-repeated=\"16384\" office:value-type=\"float\" office:value=\"1\"/>"
      "</table:table-row>";
  EXPECT_EQ(error_of(ods_with_rows(rows)),
            "Not a readable spreadsheet: Too large to read (more than 5 million cells)");
}

TEST(Ods, RepeatedValuesAndGroupedRows) {
  const std::string rows =
      "<table:table-header-rows><table:table-row><table:table-cell office:value-type=\"string\">"
      "<text:p>head</text:p><office:annotation><text:p>note</text:p></office:annotation>"
      "</table:table-cell></table:table-row></table:table-header-rows>"
      "<table:table-row-group><table:table-row table:number-rows-repeated=\"2\">"
      "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"percentage\" "
      "office:value=\"0.05\"/><table:covered-table-cell/><table:table-cell "
      "office:value-type=\"string\"><text:p>a</text:p><text:p>b<text:line-break/>c</text:p>"
      "</table:table-cell></table:table-row></table:table-row-group>"
      "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row>";
  const Rows expected = {
      {"head"}, {"0.05", "0.05", "", "a\nb\nc"}, {"0.05", "0.05", "", "a\nb\nc"}};
  EXPECT_EQ(read_sheet_rows(ods_with_rows(rows)), expected);
}

// XML turns CR LF and a lone CR into LF before parsing, in text and CDATA alike; a CR written
// as a character reference stays.
TEST(Xlsx, LineEndsInTextBecomeLineFeeds) {
  const std::string data =
      "<x:row><x:c t=\"inlineStr\"><x:is><x:t>a\r\nb</x:t></x:is></x:c>"
      "<x:c t=\"inlineStr\"><x:is><x:t>c\rd\r\r\ne</x:t></x:is></x:c>"
      "<x:c t=\"inlineStr\"><x:is><x:t>f&#13;&#10;g</x:t></x:is></x:c>"
      "<x:c t=\"str\"><x:v><![CDATA[h\r\ni]]></x:v></x:c></x:row>";
  EXPECT_EQ(read_sheet_rows(odd_xlsx(data)), (Rows{{"a\nb", "c\nd\n\ne", "f\r\ng", "h\ni"}}));
  const std::string cells =
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>x\r\ny\rz</text:p>"
      "</table:table-cell></table:table-row>";
  EXPECT_EQ(read_sheet_rows(ods_with_rows(cells)), (Rows{{"x\ny\nz"}}));
}

TEST(Detection, ZipsOfOtherKindsAreNoSpreadsheet) {
  EXPECT_EQ(error_of(zip_package({{"readme.txt", "hello"}})),
            "Not a readable spreadsheet: Cannot detect file format");
  // A compound file without a workbook stream (an encrypted xlsx looks like this).
  FileBytes cfb = fixture("source.xls");
  for (std::size_t i = 0; i + 16 <= cfb.size(); ++i) {
    if (std::memcmp(&cfb[i], u"Workbook", 16) == 0) cfb[i] = 'X';
  }
  EXPECT_EQ(error_of(cfb), "Not a readable spreadsheet: Cannot detect file format");
}

}  // namespace
}  // namespace brisvale::sheets
