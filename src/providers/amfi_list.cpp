#include "providers/market.h"
#include "providers/text.h"

#include <algorithm>

namespace brisvale::providers {
namespace {

struct Columns {
  std::size_t name = 3;
  std::size_t nav = 4;
  std::size_t date = 5;
  std::optional<std::size_t> plan;
  std::optional<std::size_t> option;
};

// Into `fields`, which keeps its room from line to line.
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  while (true) {
    std::size_t semi = line.find(';', start);
    fields.push_back(trim_unicode(line.substr(
        start, semi == std::string_view::npos ? std::string_view::npos : semi - start)));
    if (semi == std::string_view::npos) return;
    start = semi + 1;
  }
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The column map a header line names, when it names the scheme code, name, NAV and date.
bool starts_with_lowered(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

std::optional<Columns> read_header(std::string_view line) {
  // Nearly every line is a scheme's: its first field settles it before any field is copied.
  if (!starts_with_lowered(trim_unicode(line.substr(0, line.find(';'))), "scheme code")) {
    return std::nullopt;
  }
  std::vector<std::string_view> fields;
  split_fields(line, fields);
  std::vector<std::string> pieces;
  for (auto field : fields) pieces.push_back(ascii_lower(field));
  if (!pieces[0].starts_with("scheme code")) return std::nullopt;
  auto find = [&](auto&& matches) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (matches(pieces[i])) return i;
    }
    return std::nullopt;
  };
  auto name = find([](const std::string& p) { return p == "scheme name"; });
  auto nav = find([](const std::string& p) {
    return p.find("net asset value") != std::string::npos || p == "nav";
  });
  auto date = find([](const std::string& p) { return p == "date"; });
  if (!name || !nav || !date) return std::nullopt;
  return Columns{.name = *name,
                 .nav = *nav,
                 .date = *date,
                 .plan = find([](const std::string& p) { return p == "plan"; }),
                 .option = find([](const std::string& p) { return p == "option"; })};
}

// "Open Ended Schemes(Equity Scheme - Large Cap Fund)" names the category of what follows.
std::optional<std::string> read_category(std::string_view line) {
  std::string_view text = trim_unicode(line);
  if (text.find("Schemes") == std::string_view::npos || text.find(';') != std::string_view::npos) {
    return std::nullopt;
  }
  auto open = text.find('(');
  auto close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) {
    return std::nullopt;
  }
  return std::string(trim_unicode(text.substr(open + 1, close - open - 1)));
}

std::optional<std::string> isin(std::string_view field) {
  if (field.size() != 12 || !field.starts_with("IN")) return std::nullopt;
  return std::string(field);
}

std::optional<SchemeRecord> read_scheme(std::string_view line, const Columns& columns,
                                        const std::optional<std::string>& category,
                                        std::vector<std::string_view>& fields) {
  split_fields(line, fields);
  const std::size_t n = fields.size();
  if (n <= columns.date || fields[0].empty()) return std::nullopt;
  if (!std::all_of(fields[0].begin(), fields[0].end(),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  if (n <= 2 || columns.name >= n || columns.nav >= n) return std::nullopt;

  SchemeRecord record;
  record.code = fields[0];
  record.name = fields[columns.name];
  for (const auto& position : {columns.plan, columns.option}) {
    if (!position || *position >= n) continue;
    std::string_view suffix = fields[*position];
    if (suffix.empty() || suffix == "-") continue;
    if (ascii_lower(record.name).find(ascii_lower(suffix)) != std::string::npos) continue;
    record.name += " - ";
    record.name += suffix;
  }
  record.isin_growth = isin(fields[1]);
  record.isin_reinv = isin(fields[2]);
  record.nav = parse_decimal(fields[columns.nav]);
  record.nav_date = to_iso_date(fields[columns.date]);
  record.category = category;
  return record;
}

}  // namespace

std::vector<SchemeRecord> parse_amfi_navall(std::string_view text) {
  Columns columns;
  std::optional<std::string> category;
  std::vector<SchemeRecord> records;
  std::vector<std::string_view> fields;
  // One record a line at most: never moved to a larger vector while the list is read.
  records.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (std::string_view line : text_lines(text)) {
    if (auto header = read_header(line)) {
      columns = *header;
    } else if (auto heading = read_category(line)) {
      category = std::move(heading);
    } else if (auto record = read_scheme(line, columns, category, fields)) {
      records.push_back(std::move(*record));
    }
  }
  return records;
}

}  // namespace brisvale::providers
