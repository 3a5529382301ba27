// Office Open XML workbooks (xlsx, xlsm): a zip package of XML parts.
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "sheets/cell_text.h"
#include "sheets/number_formats.h"
#include "sheets/package.h"
#include "sheets/text.h"
#include "sheets/workbook.h"
#include "sheets/xml_tokens.h"

namespace brisvale::sheets {
namespace {

// Reads a workbook from XML parts, in two ways: the small workbook and styles parts are loaded as
// trees, while worksheets and shared strings are scanned as tokens. open_xlsx finds the sheets,
// the date system, the shared strings and the date styles, and hands them to XlsxWorkbook.
// read_sheet runs a small state machine over one sheet's tokens, gathers each cell in a Cell and
// lets cell_text turn it into text when the cell closes. StringItem does the gathering for both
// shared and inline strings. Null means another kind of file, and a bad row or cell reference
// throws.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strings in these parts escape characters XML cannot carry as _xHHHH_ (UTF-16 units).
void append_unescaped(std::string& out, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t at = s.find("_x", i);
    // An escape is 7 characters long, so a "_x" nearer to the end than that is plain text and goes
    // out with the rest after the loop.
    if (at == std::string_view::npos || at + 7 > s.size()) break;
    int unit = 0;
    bool hex = s[at + 6] == '_';
    for (std::size_t k = at + 2; hex && k < at + 6; ++k) {
      const int v = hex_value(s[k]);
      hex = v >= 0;
      unit = unit * 16 + v;
    }
    out.append(s.substr(i, at - i));
    // "_x005F_x0041_" becomes "_x0041_": the first escape gives an underscore and the scan goes on
    // after its closing one, so the result is not unescaped again. When the digits are not hex,
    // "_x" is kept and the scan resumes right behind it.
    if (hex) {
      // A surrogate alone has no UTF-8 form, so U+FFFD stands in for it.
      const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
      append_utf8(out, surrogate ? 0xFFFD : static_cast<char32_t>(unit));
      i = at + 7;
    } else {
      out.append("_x");
      i = at + 2;
    }
  }
  out.append(s.substr(i));
}

// Gathers the text of a string item (<si>, <is>) from the tokens inside it: its <t>, or the
// <t> of each run; phonetic runs are left out.
class StringItem {
 public:
  void feed(const XmlTokens::Token& t) {
    if (t.kind == XmlTokens::Kind::kStart) {
      if (t.name == "rPh") {
        phonetic_ = !t.self_closing;
      } else if (t.name == "t" && !phonetic_ && !t.self_closing) {
        in_text_ = true;
        run_.clear();
      }
    } else if (t.kind == XmlTokens::Kind::kEnd) {
      if (t.name == "t" && in_text_) {
        // Unescaped only when the <t> closes, because its content may arrive as several text and
        // CDATA tokens, with an escape split between them.
        append_unescaped(text_, run_);
        in_text_ = false;
      } else if (t.name == "rPh") {
        phonetic_ = false;
      }
    } else if (t.kind == XmlTokens::Kind::kText && in_text_) {
      if (t.cdata) {
        run_.append(t.text);
      } else {
        append_xml_text(run_, t.text);
      }
    }
  }

  // Hands over the text and clears the flags, so one StringItem can serve item after item.
  std::string take() {
    phonetic_ = in_text_ = false;
    return std::exchange(text_, std::string());
  }

 private:
  std::string text_;
  std::string run_;
  bool phonetic_ = false;
  bool in_text_ = false;
};

bool parse_number(std::string_view s, double& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '+')) s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Digits only: a sign, a space or anything after the number fails, and so does a value beyond 64
// bits.
bool parse_index(std::string_view s, std::uint64_t& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// "AB12" → zero-based column 27 and row 11. Either part may be missing.
bool parse_reference(std::string_view ref, std::uint32_t& col, std::uint32_t& row, bool& has_row) {
  std::size_t i = 0;
  std::uint64_t c = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
    // Base 26 with digits 1 to 26: for "AB", A gives 1 and B gives 1 * 26 + 2 = 28, so column 27
    // from zero. The limit is tested at each letter, so a long run of letters stops before c can
    // overflow.
    c = c * 26 + static_cast<unsigned>(std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    if (c > kMaxColumns) return false;
    ++i;
  }
  // Without letters c is still 0 and the reference is refused. Without digits the call succeeds,
  // has_row is false and row is left as it was.
  if (c == 0) return false;
  col = static_cast<std::uint32_t>(c - 1);
  has_row = i < ref.size();
  if (has_row) {
    std::uint64_t r = 0;
    if (!parse_index(ref.substr(i), r) || r == 0 || r > kMaxRows) return false;
    row = static_cast<std::uint32_t>(r - 1);
  }
  return true;
}

class XlsxWorkbook : public PackageWorkbook {
 public:
  using PackageWorkbook::PackageWorkbook;

  // Worksheets are the parts that grow with the data, so they are read as a stream of tags
  // instead of a tree.
  void read_sheet(std::size_t index, SheetCells& cells) override {
    const std::string xml = as_utf8(sheet_part(index, cells));
    XmlTokens tokens(xml);
    bool in_data = false, in_cell = false, in_value = false, in_inline = false;
    std::uint32_t next_row = 0, row = 0, next_col = 0;
    Cell cell;
    StringItem inline_text;
    for (;;) {
      const XmlTokens::Token t = tokens.next();
      if (t.kind == XmlTokens::Kind::kDone) break;
      const bool start = t.kind == XmlTokens::Kind::kStart;
      const bool end = t.kind == XmlTokens::Kind::kEnd;
      // While inside <is> or <v>, tokens go to that element alone, so these two tests must come
      // before the ones for rows and cells.
      if (in_inline) {
        if (end && t.name == "is") {
          cell.inline_text = inline_text.take();
          in_inline = false;
        } else {
          inline_text.feed(t);
        }
        continue;
      }
      if (in_value) {
        if (end && t.name == "v") {
          in_value = false;
        } else if (t.cdata) {
          cell.value.append(t.text);
        } else if (t.kind == XmlTokens::Kind::kText) {
          append_xml_text(cell.value, t.text);
        }
        continue;
      }
      if (t.name == "sheetData") {
        in_data = start && !t.self_closing;
        continue;
      }
      if (!in_data) continue;
      if (start && t.name == "row") {
        // A row without a number follows the one before it: after r="5", which is index 4, the
        // next gets index 5. Numbers in the file start at 1, so 0 is an error.
        row = next_row;
        if (auto r = XmlTokens::attribute(t.attributes, "r")) {
          std::uint64_t n = 0;
          if (!parse_index(*r, n) || n == 0 || n > kMaxRows) {
            throw std::runtime_error("bad row number");
          }
          row = static_cast<std::uint32_t>(n - 1);
        }
        next_row = row + 1;
        next_col = 0;
      } else if (start && t.name == "c") {
        cell = Cell{};
        cell.row = row;
        // The default for a cell without a reference. After C1, column 2, such a cell gets column
        // 3; a reference that is present replaces it below.
        cell.col = next_col;
        XmlTokens::for_each_attribute(
            t.attributes, [&](std::string_view name, std::string_view value) {
              if (name == "r") {
                bool has_row = false;
                if (!parse_reference(value, cell.col, cell.row, has_row)) {
                  throw std::runtime_error("bad cell reference");
                }
                if (!has_row) cell.row = row;
              } else if (name == "t") {
                cell.type = value;
              } else if (name == "s") {
                parse_index(value, cell.style);
              }
            });
        // parse_reference has its own limit, so this test is for columns that were counted on from
        // the cell before.
        if (cell.col >= kMaxColumns) throw std::runtime_error("bad cell reference");
        next_col = cell.col + 1;
        // A self-closing cell, often there for its style only, has no closing tag to act on: it
        // adds nothing, but next_col has already moved past it.
        in_cell = !t.self_closing;
      } else if (start && in_cell && t.name == "v") {
        // Set even for an empty <v/>, so a text cell with one gives an empty text, while a numeric
        // one gives no cell because parse_number refuses it.
        cell.has_value = true;
        in_value = !t.self_closing;
      } else if (start && in_cell && t.name == "is") {
        cell.has_inline = true;
        in_inline = !t.self_closing;
      } else if (end && in_cell && t.name == "c") {
        in_cell = false;
        if (std::optional<std::string> text = cell_text(cell)) {
          cells.add(cell.row, cell.col, std::move(*text));
        }
      }
    }
  }

 private:
  struct Cell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    // A view of the attribute, not a copy, so the text behind it must last until the cell closes.
    std::string_view type;
    std::uint64_t style = 0;
    bool has_value = false;
    std::string value;  // <v>, entities expanded
    bool has_inline = false;
    std::string inline_text;  // the runs of <is>
  };

  // The text of a cell, or nullopt when it holds no value.
  std::optional<std::string> cell_text(const Cell& c) const {
    const std::string_view type = c.type;
    if (type == "inlineStr" && c.has_inline) return trimmed_text(c.inline_text);
    // Comes after the inline case, as an inline string has its text in <is> and may have no <v>.
    if (!c.has_value) return std::nullopt;
    const std::string_view value = c.value;
    // A cell without a type is a number, and only numbers look at the style to see whether they
    // are dates.
    if (type.empty() || type == "n") {
      double number = 0;
      if (!parse_number(value, number)) return std::nullopt;
      if (is_date_style(c.style)) return date_text(number, date1904());
      return float_text(number);
    }
    if (type == "s") {
      std::uint64_t index = 0;
      if (!parse_index(value, index)) return std::nullopt;
      return shared_string(index);
    }
    if (type == "b") return bool_text(value == "1" || value == "true");
    // An error gives an empty text rather than no cell, so its place is still reported.
    if (type == "e") return std::string();
    if (type == "d") {
      // ISO 8601 text: a duration passes unchanged, a date-time gives its date.
      if (!value.empty() && (value.front() == 'P' || value.starts_with("-P"))) {
        return std::string(value);
      }
      return iso_date_time_text(value);
    }
    std::string text;  // "str" (a formula's text result) and "inlineStr" without <is>
    append_unescaped(text, value);
    return trimmed_text(text);
  }
};

std::vector<std::string> read_shared_strings(const ZipPackage& zip, const std::string& part) {
  std::vector<std::string> out;
  std::optional<std::string> raw = zip.read(part);
  if (!raw) return out;
  const std::string xml = as_utf8(std::move(*raw));
  XmlTokens tokens(xml);
  StringItem item;
  bool in_item = false;
  for (XmlTokens::Token t = tokens.next(); t.kind != XmlTokens::Kind::kDone; t = tokens.next()) {
    if (in_item) {
      if (t.kind == XmlTokens::Kind::kEnd && t.name == "si") {
        out.push_back(trimmed_text(item.take()));
        in_item = false;
      } else {
        item.feed(t);
      }
    } else if (t.kind == XmlTokens::Kind::kStart && t.name == "si") {
      Budget::check_shared_strings(out.size() + 1);
      if (t.self_closing) {
        // An empty <si/> still takes a place, or each later string would be found one index too
        // low.
        out.emplace_back();
      } else {
        in_item = true;
      }
    }
  }
  return out;
}

std::vector<bool> read_date_styles(const ZipPackage& zip, const std::string& part) {
  std::optional<std::string> xml = zip.read(part);
  if (!xml) return {};
  pugi::xml_document doc;
  parse_xml(*xml, doc);
  const pugi::xml_node root = doc.document_element();
  NumberFormats formats;
  for (pugi::xml_node f : child(root, "numFmts").children()) {
    if (local_name(f) != "numFmt") continue;
    formats.define(attribute(f, "numFmtId").as_uint(), attribute(f, "formatCode").value());
  }
  std::vector<std::uint32_t> style_formats;
  // The order of the <xf> elements is the style index used by cells. One without numFmtId still
  // adds an entry, with format 0.
  for (pugi::xml_node xf : child(root, "cellXfs").children()) {
    if (local_name(xf) == "xf") style_formats.push_back(attribute(xf, "numFmtId").as_uint());
  }
  return formats.date_styles(style_formats);
}

}  // namespace

std::unique_ptr<Workbook> open_xlsx(Bytes bytes) {
  std::unique_ptr<ZipPackage> zip = ZipPackage::open(bytes);
  if (!zip) return nullptr;
  std::string main = office_document(*zip).value_or("xl/workbook.xml");
  if (!ends_with_ci(main, ".xml")) return nullptr;  // xlsb's workbook part is binary
  std::optional<std::string> xml = zip->read(main);
  if (!xml) return nullptr;
  pugi::xml_document doc;
  parse_xml(*xml, doc);
  const pugi::xml_node workbook = doc.document_element();
  // The suffix alone does not prove a workbook, so the root element has to agree before the
  // package is accepted.
  if (local_name(workbook) != "workbook") return nullptr;

  const pugi::xml_attribute flag = attribute(child(workbook, "workbookPr"), "date1904");
  // A missing element or attribute reads as false, which leaves the 1900 date system in force.
  const bool date1904 = flag.as_bool();
  const auto rels = read_relationships(*zip, main);
  std::vector<std::string> sheets;
  for (pugi::xml_node sheet : child(workbook, "sheets").children()) {
    if (local_name(sheet) != "sheet") continue;
    auto rel = rels.find(attribute(sheet, "id").value());
    // An unresolved sheet stays in the list with an empty part name, so sheet indexes still match
    // the workbook's order.
    sheets.push_back(rel == rels.end() ? std::string() : rel->second.target);
  }
  const auto shared_part = target_of_type(rels, "sharedStrings");
  const auto styles_part = target_of_type(rels, "styles");
  std::vector<std::string> shared;
  if (shared_part) shared = read_shared_strings(*zip, *shared_part);
  std::vector<bool> date_styles;
  if (styles_part) date_styles = read_date_styles(*zip, *styles_part);
  return std::make_unique<XlsxWorkbook>(std::move(zip), std::move(sheets), std::move(shared),
                                        std::move(date_styles), date1904);
}

}  // namespace brisvale::sheets
