// OpenDocument spreadsheets: a zip package whose content.xml holds every table. The content
// is read as a stream of tags: once to find the tables, then once per table.
#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "sheets/cell_text.h"
#include "sheets/package.h"
#include "sheets/workbook.h"
#include "sheets/xml_tokens.h"

namespace brisvale::sheets {
namespace {

using Kind = XmlTokens::Kind;

// The most spaces one <text:s> may stand for.
constexpr std::uint64_t kMaxSpaces = 10'000;

// A repeat count; a count beyond the largest sheet counts as that.
std::uint64_t repeat_count(std::string_view attributes, std::string_view name) {
  const std::string_view s = XmlTokens::attribute(attributes, name).value_or("");
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec == std::errc::result_out_of_range) return kMaxRows;
  if (ec != std::errc() || n == 0) return 1;
  return std::min<std::uint64_t>(n, kMaxRows);
}

std::string attribute_text(std::string_view attributes, std::string_view name) {
  std::string out;
  append_xml_text(out, XmlTokens::attribute(attributes, name).value_or(""));
  return out;
}

// The text of a cell from its attributes and its paragraphs, or nullopt when it holds no
// value.
std::optional<std::string> cell_value(std::string_view attributes, const std::string& paragraphs) {
  const std::string_view type = XmlTokens::attribute(attributes, "office:value-type").value_or("");
  if (type.empty() || type == "void") return std::nullopt;
  // Formula errors carry a number or their display text; they read as errors.
  if (XmlTokens::attribute(attributes, "calcext:value-type") == "error") return std::string();
  if (type == "float" || type == "percentage" || type == "currency") {
    const std::string text = attribute_text(attributes, "office:value");
    double number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) {
      return float_text(number);
    }
    return trimmed_text(paragraphs);
  }
  if (type == "date") return iso_date_time_text(attribute_text(attributes, "office:date-value"));
  if (type == "time") return attribute_text(attributes, "office:time-value");
  if (type == "boolean") {
    const std::string b = attribute_text(attributes, "office:boolean-value");
    return bool_text(b == "true" || b == "1");
  }
  if (XmlTokens::attribute(attributes, "office:string-value")) {
    return trimmed_text(attribute_text(attributes, "office:string-value"));
  }
  return trimmed_text(paragraphs);
}

// One table's cells, read from its stretch of the content.
class TableReader {
 public:
  explicit TableReader(SheetCells& cells) : cells_(cells) {}

  void read(std::string_view table) {
    XmlTokens tokens(table);
    for (XmlTokens::Token t = tokens.next(); t.kind != Kind::kDone; t = tokens.next()) {
      if (in_cell_) {
        cell_token(t);
      } else if (t.kind == Kind::kStart && t.name == "table-row") {
        start_row(t);
      } else if (t.kind == Kind::kEnd && t.name == "table-row") {
        end_row();
      } else if (t.kind == Kind::kStart && in_row_ &&
                 (t.name == "table-cell" || t.name == "covered-table-cell")) {
        cell_attributes_ = t.attributes;
        paragraphs_.clear();
        paragraph_count_ = 0;
        if (t.self_closing) {
          end_cell();
        } else {
          in_cell_ = true;
          depth_ = 0;
        }
      }
    }
  }

 private:
  void start_row(const XmlTokens::Token& t) {
    in_row_ = true;
    row_repeat_ = repeat_count(t.attributes, "number-rows-repeated");
    col_ = 0;
    values_.clear();
    row_text_ = 0;
    if (t.self_closing) end_row();
  }

  // A row written once with a repeat count stands for that many identical rows; only rows
  // with values are repeated, and the budget refuses a value repeated beyond reason at once.
  void end_row() {
    in_row_ = false;
    if (!values_.empty() && row_ < kMaxRows) {
      const std::uint64_t rows = std::min(row_repeat_, kMaxRows - row_);
      cells_.expect(rows * values_.size(), rows * row_text_);
      for (std::uint64_t r = row_; r < row_ + rows; ++r) {
        for (const auto& [col, text] : values_) {
          cells_.add(static_cast<std::uint32_t>(r), col, text);
        }
      }
    }
    row_ = std::min<std::uint64_t>(row_ + row_repeat_, kMaxRows);
  }

  // Inside a cell: its paragraphs, one line each; annotations and notes are no part of the
  // value.
  void cell_token(const XmlTokens::Token& t) {
    if (t.kind == Kind::kEnd && depth_ == 0 &&
        (t.name == "table-cell" || t.name == "covered-table-cell")) {
      in_cell_ = false;
      end_cell();
      return;
    }
    if (t.kind == Kind::kStart && !t.self_closing) ++depth_;
    if (t.kind == Kind::kEnd) {
      --depth_;
      if (skip_depth_ > depth_) skip_depth_ = 0;
      if (t.name == "p" && paragraph_depth_ > depth_) paragraph_depth_ = 0;
      return;
    }
    if (skip_depth_ != 0) return;
    if (t.kind == Kind::kStart) {
      if (t.name == "annotation" || t.name == "note" || t.name == "ruby-text") {
        if (!t.self_closing) skip_depth_ = depth_;
      } else if (t.name == "p" || t.name == "h") {
        if (paragraph_count_++ > 0) paragraphs_.push_back('\n');
        if (!t.self_closing) paragraph_depth_ = depth_;
      } else if (paragraph_depth_ != 0 && t.name == "s") {
        paragraphs_.append(std::min(repeat_count(t.attributes, "c"), kMaxSpaces), ' ');
      } else if (paragraph_depth_ != 0 && t.name == "tab") {
        paragraphs_.push_back('\t');
      } else if (paragraph_depth_ != 0 && t.name == "line-break") {
        paragraphs_.push_back('\n');
      }
    } else if (t.kind == Kind::kText && paragraph_depth_ != 0) {
      if (t.cdata) {
        paragraphs_.append(t.text);
      } else {
        append_xml_text(paragraphs_, t.text);
      }
    }
  }

  void end_cell() {
    const std::uint64_t count = std::min<std::uint64_t>(
        repeat_count(cell_attributes_, "number-columns-repeated"), kMaxColumns);
    if (std::optional<std::string> text = cell_value(cell_attributes_, paragraphs_)) {
      for (std::uint64_t k = 0; k < count && col_ + k < kMaxColumns; ++k) {
        row_text_ += text->size();
        cells_.expect(values_.size() + 1, row_text_);
        values_.emplace_back(static_cast<std::uint32_t>(col_ + k), *text);
      }
    }
    col_ = std::min<std::uint64_t>(col_ + count, kMaxColumns);
  }

  SheetCells& cells_;
  std::uint64_t row_ = 0;
  bool in_row_ = false;
  std::uint64_t row_repeat_ = 1;
  std::uint64_t col_ = 0;
  std::vector<std::pair<std::uint32_t, std::string>> values_;  // the current row's values
  std::uint64_t row_text_ = 0;
  bool in_cell_ = false;
  std::string_view cell_attributes_;
  std::string paragraphs_;
  int paragraph_count_ = 0;
  // Element depths inside the current cell: of the open paragraph and of a skipped element.
  int depth_ = 0;
  int paragraph_depth_ = 0;
  int skip_depth_ = 0;
};

class OdsWorkbook : public Workbook {
 public:
  // Null when the content holds no spreadsheet.
  static std::unique_ptr<OdsWorkbook> open(std::string content) {
    auto workbook = std::unique_ptr<OdsWorkbook>(new OdsWorkbook(as_utf8(std::move(content))));
    if (!workbook->find_tables()) return nullptr;
    return workbook;
  }

  std::size_t sheet_count() const override { return tables_.size(); }

  void read_sheet(std::size_t index, SheetCells& cells) override {
    cells.scanning(tables_[index].size());
    TableReader(cells).read(tables_[index]);
  }

 private:
  explicit OdsWorkbook(std::string xml) : xml_(std::move(xml)) {}

  // The stretch of text of every table of the spreadsheet, tables inside tables included in
  // their outer one.
  bool find_tables() {
    XmlTokens tokens(xml_);
    bool spreadsheet = false;
    int depth = 0;  // of tables
    std::size_t begin = 0;
    for (;;) {
      const std::size_t at = tokens.offset();
      const XmlTokens::Token t = tokens.next();
      if (t.kind == Kind::kDone) break;
      if (t.name == "spreadsheet" && t.kind == Kind::kStart) spreadsheet = true;
      if (!spreadsheet || t.name != "table") continue;
      if (t.kind == Kind::kStart && depth == 0) begin = at;
      if (t.kind == Kind::kStart && t.self_closing && depth == 0) {
        tables_.push_back(std::string_view(xml_).substr(begin, tokens.offset() - begin));
      } else if (t.kind == Kind::kStart && !t.self_closing) {
        ++depth;
      } else if (t.kind == Kind::kEnd && depth > 0 && --depth == 0) {
        tables_.push_back(std::string_view(xml_).substr(begin, tokens.offset() - begin));
      }
    }
    return spreadsheet;
  }

  std::string xml_;
  std::vector<std::string_view> tables_;
};

}  // namespace

std::unique_ptr<Workbook> open_ods(Bytes bytes) {
  std::unique_ptr<ZipPackage> zip = ZipPackage::open(bytes);
  if (!zip) return nullptr;
  std::optional<std::string> content = zip->read("content.xml");
  if (!content) return nullptr;
  return OdsWorkbook::open(std::move(*content));
}

}  // namespace brisvale::sheets
