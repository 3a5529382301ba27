// Reading a 100,000-row x 10-column xlsx: our reader in process (no JSON transport) against
// Debian's xlsx2csv and python3-openpyxl in read-only mode, on the same generated file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/process_memory.h"
#include "../tests/sheets/workbook_builder.h"
#include "sheets/read_sheet_rows.h"

namespace {

using namespace brisvale::sheets;
using namespace brisvale::sheets::testing;
using Clock = std::chrono::steady_clock;

std::string column_name(int col) { return std::string(1, static_cast<char>('A' + col)); }

FileBytes generate(int rows) {
  std::string strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (int i = 0; i < 1000; ++i)
    strings += "<si><t>Scheme " + std::to_string(i) + " Direct Growth</t></si>";
  for (int i = 0; i < 20; ++i) strings += "<si><t>Category " + std::to_string(i) + "</t></si>";
  strings += "</sst>";

  std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  sheet.reserve(static_cast<std::size_t>(rows) * 420);
  for (int r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    auto cell = [&](int col, const std::string& attrs, const std::string& value) {
      sheet += "<c r=\"" + column_name(col) + n + "\"" + attrs + "><v>" + value + "</v></c>";
    };
    sheet += "<row r=\"" + n + "\">";
    cell(0, " s=\"1\"", std::to_string(40000 + r % 5000));
    cell(1, " t=\"s\"", std::to_string(r % 1000));
    cell(2, "", std::to_string(r));
    cell(3, "", std::to_string(r * 1.25 + 0.01));
    cell(4, " t=\"s\"", std::to_string(1000 + r % 20));
    cell(5, "", std::to_string(-0.5 * r));
    cell(6, " t=\"b\"", r % 2 ? "1" : "0");
    cell(7, "", std::to_string(0.1 * r));
    cell(8, "", std::to_string(r * 7 % 100000));
    cell(9, " t=\"s\"", std::to_string((r * 13) % 1000));
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";

  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  return zip_package({
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
       "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"},
      {"_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + main +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", relationships({{"worksheet", "worksheets/sheet1.xml"},
                                                    {"sharedStrings", "sharedStrings.xml"},
                                                    {"styles", "styles.xml"}})},
      {"xl/sharedStrings.xml", strings},
      {"xl/styles.xml",
       "<styleSheet xmlns=\"" + main +
           "\"><fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill><patternFill "
           "patternType=\"none\"/></fill></fills>"
           "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
           "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
           "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
           "builtinId=\"0\"/>"
           "</cellStyles></styleSheet>"},
      {"xl/worksheets/sheet1.xml", sheet},
  });
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of three runs of a shell command; a negative time when the tool is missing.
double time_command(const std::string& command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    const double t = seconds_since(start);
    if (best < 0 || t < best) best = t;
  }
  return best;
}

}  // namespace

int main() {
  brisvale::set_up_process_memory();
  brisvale::testing::TempDir dir;
  const FileBytes bytes = generate(100'000);
  const std::string path = (dir.path() / "bench.xlsx").string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  double ours = -1;
  std::size_t row_count = 0;
  for (int i = 0; i < 3; ++i) {
    FileBytes copy = bytes;
    const auto start = Clock::now();
    row_count = read_sheet_rows(std::move(copy)).size();
    const double t = seconds_since(start);
    if (ours < 0 || t < ours) ours = t;
  }
  const std::string quoted = "'" + path + "'";
  const double xlsx2csv =
      time_command("xlsx2csv " + quoted + " " + quoted + ".csv >/dev/null 2>&1");
  const double openpyxl = time_command(
      "/usr/bin/python3 -c 'import openpyxl, sys\n"
      "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
      "sum(1 for ws in wb.worksheets for row in ws.iter_rows(values_only=True))' " +
      quoted + " >/dev/null 2>&1");

  std::printf("file: %zu bytes, %zu rows x 10 columns\n", bytes.size(), row_count);
  std::printf("brisvale read_sheet_rows: %8.3f s\n", ours);
  auto report = [&](const char* name, double t) {
    if (t < 0) {
      std::printf("%-24s  not available\n", name);
    } else {
      std::printf("%-24s %8.3f s  (ours is %.1fx faster)\n", name, t, t / ours);
    }
  };
  report("xlsx2csv:", xlsx2csv);
  report("openpyxl (read-only):", openpyxl);
  return 0;
}
