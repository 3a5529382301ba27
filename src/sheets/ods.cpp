// OpenDocument spreadsheets: a zip package whose content.xml holds every table.
#include <charconv>
#include <stdexcept>

#include "sheets/cell_text.h"
#include "sheets/package.h"
#include "sheets/workbook.h"

namespace brisvale::sheets {
namespace {

// Nesting deeper than any writer produces is not followed (and cannot exhaust the stack).
constexpr int kMaxDepth = 64;
// The most spaces one <text:s> may stand for.
constexpr std::uint64_t kMaxSpaces = 10'000;

std::uint64_t repeat_count(const pugi::xml_node& node, std::string_view name) {
  const pugi::xml_attribute a = attribute(node, name);
  if (!a) return 1;
  std::string_view s = a.value();
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || n == 0) return 1;
  return n;
}

void append_paragraph_text(std::string& out, const pugi::xml_node& node, int depth) {
  if (depth > kMaxDepth) return;
  for (pugi::xml_node part : node.children()) {
    if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) {
      out += part.value();
      continue;
    }
    if (part.type() != pugi::node_element) continue;
    const std::string_view name = local_name(part);
    if (name == "s") {
      out.append(static_cast<std::size_t>(std::min(repeat_count(part, "c"), kMaxSpaces)), ' ');
    } else if (name == "tab") {
      out.push_back('\t');
    } else if (name == "line-break") {
      out.push_back('\n');
    } else if (name != "annotation" && name != "note" && name != "ruby-text") {
      append_paragraph_text(out, part, depth + 1);
    }
  }
}

// A cell's paragraphs, one line each; annotations are not part of the value.
std::string paragraphs(const pugi::xml_node& cell) {
  std::string out;
  bool first = true;
  for (pugi::xml_node p : cell.children()) {
    if (p.type() != pugi::node_element || local_name(p) != "p") continue;
    if (!first) out.push_back('\n');
    first = false;
    append_paragraph_text(out, p, 0);
  }
  return out;
}

// The text of a cell, or nullopt when it holds no value.
std::optional<std::string> cell_value(const pugi::xml_node& cell) {
  const std::string_view type = attribute(cell, "value-type").value();
  if (type.empty() || type == "void") return std::nullopt;
  // Formula errors carry a number or their display text; they read as errors.
  for (pugi::xml_attribute a = cell.first_attribute(); a; a = a.next_attribute()) {
    if (std::string_view(a.name()) == "calcext:value-type" &&
        std::string_view(a.value()) == "error") {
      return std::string();
    }
  }
  if (type == "float" || type == "percentage" || type == "currency") {
    const std::string_view text = attribute(cell, "value").value();
    double number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) {
      return float_text(number);
    }
    return trimmed_text(paragraphs(cell));
  }
  if (type == "date") return iso_date_time_text(attribute(cell, "date-value").value());
  if (type == "time") return std::string(attribute(cell, "time-value").value());
  if (type == "boolean") {
    const std::string_view b = attribute(cell, "boolean-value").value();
    return bool_text(b == "true" || b == "1");
  }
  if (pugi::xml_attribute s = attribute(cell, "string-value")) return trimmed_text(s.value());
  return trimmed_text(paragraphs(cell));
}

class OdsWorkbook : public Workbook {
 public:
  explicit OdsWorkbook(std::string xml) : xml_(std::move(xml)) {
    parse_xml(xml_, doc_);
    spreadsheet_ = child(child(doc_.document_element(), "body"), "spreadsheet");
    for (pugi::xml_node table : spreadsheet_.children()) {
      if (local_name(table) == "table") tables_.push_back(table);
    }
  }

  bool is_spreadsheet() const { return bool(spreadsheet_); }

  std::size_t sheet_count() const override { return tables_.size(); }

  void read_sheet(std::size_t index, SheetCells& cells) override {
    std::uint64_t row = 0;
    read_rows(tables_[index], cells, row, 0);
  }

 private:
  // Rows sit directly in the table or inside row groups and header-row blocks.
  void read_rows(const pugi::xml_node& parent, SheetCells& cells, std::uint64_t& row, int depth) {
    if (depth > kMaxDepth) return;
    for (pugi::xml_node node : parent.children()) {
      if (row >= kMaxRows) return;
      const std::string_view name = local_name(node);
      if (name == "table-row") {
        const std::uint64_t repeat = repeat_count(node, "number-rows-repeated");
        read_row(node, cells, row, repeat);
        row += repeat;
      } else if (name == "table-row-group" || name == "table-header-rows" || name == "table-rows") {
        read_rows(node, cells, row, depth + 1);
      }
    }
  }

  // A row written once with a repeat count stands for that many identical rows; only rows
  // with values are repeated (the budget stops a value repeated beyond reason).
  void read_row(const pugi::xml_node& node, SheetCells& cells, std::uint64_t first_row,
                std::uint64_t repeat) {
    std::vector<std::pair<std::uint32_t, std::string>> values;
    std::uint64_t text_bytes = 0;
    std::uint64_t col = 0;
    for (pugi::xml_node cell : node.children()) {
      if (col >= kMaxColumns) break;
      const std::string_view name = local_name(cell);
      if (name != "table-cell" && name != "covered-table-cell") continue;
      const std::uint64_t count = repeat_count(cell, "number-columns-repeated");
      if (std::optional<std::string> text = cell_value(cell)) {
        for (std::uint64_t k = 0; k < count && col + k < kMaxColumns; ++k) {
          text_bytes += text->size();
          cells.expect(values.size() + 1, text_bytes);
          values.emplace_back(static_cast<std::uint32_t>(col + k), *text);
        }
      }
      col += count;
    }
    if (values.empty()) return;
    const std::uint64_t rows =
        std::min(repeat, kMaxRows - std::min<std::uint64_t>(first_row, kMaxRows));
    cells.expect(rows * values.size(), rows * text_bytes);
    for (std::uint64_t r = first_row; r < first_row + repeat && r < kMaxRows; ++r) {
      for (const auto& [c, text] : values) cells.add(static_cast<std::uint32_t>(r), c, text);
    }
  }

  std::string xml_;  // the document's text: pugixml parses it in place
  pugi::xml_document doc_;
  pugi::xml_node spreadsheet_;
  std::vector<pugi::xml_node> tables_;
};

}  // namespace

std::unique_ptr<Workbook> open_ods(Bytes bytes) {
  std::unique_ptr<ZipPackage> zip = ZipPackage::open(bytes);
  if (!zip) return nullptr;
  std::optional<std::string> xml = zip->read("content.xml");
  if (!xml) return nullptr;
  auto workbook = std::make_unique<OdsWorkbook>(std::move(*xml));
  if (!workbook->is_spreadsheet()) return nullptr;
  return workbook;
}

}  // namespace brisvale::sheets
