#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../support/test_context.h"

// Builds small workbooks inside the tests: zip packages from named parts, and the binary
// records of xlsb parts.
namespace brisvale::sheets::testing {

using FileBytes = std::vector<std::uint8_t>;
using Parts = std::vector<std::pair<std::string, std::string>>;

inline FileBytes file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return FileBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

#ifdef BRISVALE_TEST_DATA
inline FileBytes fixture(const std::string& name) {
  return file_bytes(std::string(BRISVALE_TEST_DATA) + "/" + name);
}
#endif

inline FileBytes zip_package(const Parts& parts) {
  brisvale::testing::TempDir dir;
  const std::string path = (dir.path() / "package.zip").string();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, content] : parts) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      throw std::runtime_error("zip_file_add failed");
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  return file_bytes(path);
}

// The relationship parts of an Office Open XML package.
inline std::string relationships(const std::vector<std::pair<std::string, std::string>>& rels) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int id = 1;
  for (const auto& [type, target] : rels) {
    xml += "<Relationship Id=\"rId" + std::to_string(id++) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
           "\" Target=\"" + target + "\"/>";
  }
  return xml + "</Relationships>";
}

// ---- xlsb records ----

inline std::string le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out.push_back(i < 8 ? static_cast<char>((value >> (8 * i)) & 0xFF) : 0);
  return out;
}
inline std::string le_double(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return le(bits, 8);
}
// A length-prefixed UTF-16 string (ASCII and BMP text only in these tests).
inline std::string wide(const std::u16string& text) {
  std::string out = le(text.size(), 4);
  for (char16_t c : text) out += le(c, 2);
  return out;
}
inline std::string varint(std::uint32_t value) {
  std::string out;
  do {
    std::uint8_t b = value & 0x7F;
    value >>= 7;
    if (value) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (value);
  return out;
}
inline std::string record(std::uint32_t type, const std::string& data = {}) {
  return varint(type) + varint(static_cast<std::uint32_t>(data.size())) + data;
}
// The start of every cell record: column, then the style index with its flags byte.
inline std::string cell(std::uint32_t col, std::uint32_t style = 0) {
  return le(col, 4) + le(style, 4);
}
inline std::string rk_int(std::int32_t v) {
  return le((static_cast<std::uint32_t>(v) << 2) | 2, 4);
}

// A whole xlsb package: workbook records, sheets by relationship, shared strings, styles.
struct XlsbParts {
  bool date1904 = false;
  std::vector<std::pair<std::u16string, std::string>> sheets;  // name, sheet part records
  std::vector<std::string> shared;                             // ASCII texts
  std::string styles;                                          // styles part records
  std::vector<std::uint32_t> hidden;                           // sheet indexes
  std::vector<std::uint32_t> missing;                          // sheets without a part
};

inline FileBytes xlsb_package(const XlsbParts& in) {
  Parts parts;
  std::vector<std::pair<std::string, std::string>> rels;
  std::string workbook = record(0x0083) + record(0x0099, le(in.date1904 ? 1 : 0, 4) + le(0, 8));
  workbook += record(0x018F);  // begin sheets
  for (std::size_t i = 0; i < in.sheets.size(); ++i) {
    const std::string target = "worksheets/sheet" + std::to_string(i + 1) + ".bin";
    rels.emplace_back("worksheet", target);
    const bool hidden = std::find(in.hidden.begin(), in.hidden.end(), i) != in.hidden.end();
    workbook += record(0x009C, le(hidden ? 1 : 0, 4) + le(i + 1, 4) +
                                   wide(u"rId" + std::u16string(1, char16_t(u'0' + i + 1))) +
                                   wide(in.sheets[i].first));
    if (std::find(in.missing.begin(), in.missing.end(), i) == in.missing.end()) {
      parts.emplace_back("xl/" + target, in.sheets[i].second);
    }
  }
  workbook += record(0x0190) + record(0x0084);
  if (!in.shared.empty()) {
    std::string sst = record(0x009F, le(in.shared.size(), 4) + le(in.shared.size(), 4));
    for (const std::string& s : in.shared) {
      sst += record(0x0013, le(0, 1) + wide(std::u16string(s.begin(), s.end())));
    }
    parts.emplace_back("xl/sharedStrings.bin", sst + record(0x00A0));
    rels.emplace_back("sharedStrings", "sharedStrings.bin");
  }
  if (!in.styles.empty()) {
    parts.emplace_back("xl/styles.bin", in.styles);
    rels.emplace_back("styles", "styles.bin");
  }
  parts.emplace_back("[Content_Types].xml",
                     "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                     "package/2006/content-types\"><Default Extension=\"bin\" ContentType=\""
                     "application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/></Types>");
  parts.emplace_back("_rels/.rels", relationships({{"officeDocument", "xl/workbook.bin"}}));
  parts.emplace_back("xl/workbook.bin", workbook);
  parts.emplace_back("xl/_rels/workbook.bin.rels", relationships(rels));
  return zip_package(parts);
}

// The records of a sheet part around its cell records.
inline std::string xlsb_sheet(const std::string& data) {
  return record(0x0081) + record(0x0091) + data + record(0x0092) + record(0x0082);
}
inline std::string xlsb_row(std::uint32_t row) { return record(0x0000, le(row, 4) + le(0, 9)); }
// A styles part whose cell styles use these number formats; custom formats get ids from 164.
inline std::string xlsb_styles(const std::vector<std::uint32_t>& style_formats,
                               const std::vector<std::u16string>& custom = {}) {
  std::string out = record(0x0296);
  for (std::size_t i = 0; i < custom.size(); ++i)
    out += record(0x002C, le(164 + i, 2) + wide(custom[i]));
  out += record(0x0269, le(style_formats.size(), 4));
  for (std::uint32_t f : style_formats) out += record(0x002F, le(0xFFFF, 2) + le(f, 2) + le(0, 12));
  return out + record(0x026A) + record(0x0297);
}

// ---- xls: BIFF8 records in a compound file ----

inline std::string biff(std::uint16_t type, const std::string& data = {}) {
  return le(type, 2) + le(data.size(), 2) + data;
}
inline std::string biff_bof(std::uint16_t kind) {
  return biff(0x0809, le(0x0600, 2) + le(kind, 2) + le(0, 12));
}
// A cell record's start: row, column, style (XF) index.
inline std::string biff_cell(std::uint16_t row, std::uint16_t col, std::uint16_t xf = 0) {
  return le(row, 2) + le(col, 2) + le(xf, 2);
}
// A string with a 16-bit length, stored as single bytes (ASCII here).
inline std::string biff_string(const std::string& ascii) {
  return le(ascii.size(), 2) + le(0, 1) + ascii;
}

struct XlsSheet {
  std::string name;
  std::uint8_t kind = 0;  // 0 worksheet, 2 chart
  std::string records;    // between BOF and EOF
};

// The Workbook stream: globals (with `globals` after the BOF), then each sheet.
inline std::string biff_workbook(const std::string& globals, const std::vector<XlsSheet>& sheets) {
  std::size_t size = biff_bof(5).size() + globals.size() + biff(0x000A).size();
  for (const XlsSheet& sheet : sheets) size += 4 + 8 + sheet.name.size();
  std::string bound;
  std::string bodies;
  for (const XlsSheet& sheet : sheets) {
    bound += biff(0x0085, le(size + bodies.size(), 4) + le(0, 1) + le(sheet.kind, 1) +
                              le(sheet.name.size(), 1) + le(0, 1) + sheet.name);
    bodies += biff_bof(sheet.kind == 2 ? 0x0020 : 0x0010) + sheet.records + biff(0x000A);
  }
  return biff_bof(5) + globals + bound + biff(0x000A) + bodies;
}

// A compound file holding one stream, "Workbook", in 512-byte sectors: the FAT in sector 0,
// the directory in sector 1, the stream from sector 2 on.
inline FileBytes compound_file(std::string stream) {
  const std::size_t size = std::max<std::size_t>(stream.size(), 4096);  // beyond the mini stream
  stream.resize((size + 511) / 512 * 512, '\0');
  const std::size_t sectors = stream.size() / 512;
  std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(16, '\0') + le(0x3E, 2) +
                       le(3, 2) + le(0xFFFE, 2) + le(9, 2) + le(6, 2) + std::string(6, '\0') +
                       le(0, 4) + le(1, 4) + le(1, 4) + le(0, 4) + le(4096, 4) + le(0xFFFFFFFE, 4) +
                       le(0, 4) + le(0xFFFFFFFE, 4) + le(0, 4) + le(0, 4);
  for (int i = 1; i < 109; ++i) header += le(0xFFFFFFFF, 4);
  std::string fat = le(0xFFFFFFFD, 4) + le(0xFFFFFFFE, 4);
  for (std::size_t i = 0; i < sectors; ++i) {
    fat += le(i + 1 < sectors ? i + 3 : 0xFFFFFFFE, 4);
  }
  fat.resize(512, '\xFF');
  auto entry = [](const std::u16string& name, int type, std::uint32_t child, std::uint32_t start,
                  std::size_t bytes) {
    std::string e;
    for (char16_t c : name) e += le(c, 2);
    e.resize(64, '\0');
    e += le((name.size() + 1) * 2, 2) + le(type, 1) + le(1, 1) + le(0xFFFFFFFF, 4) +
         le(0xFFFFFFFF, 4) + le(child, 4) + std::string(36, '\0') + le(start, 4) + le(bytes, 8);
    return e;
  };
  std::string directory =
      entry(u"Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry(u"Workbook", 2, 0xFFFFFFFF, 2, size);
  directory.resize(512, '\0');
  const std::string file = header + fat + directory + stream;
  return FileBytes(file.begin(), file.end());
}

}  // namespace brisvale::sheets::testing
