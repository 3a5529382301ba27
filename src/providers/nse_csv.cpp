#include "core/utf8.h"
#include "core/command_error.h"
#include "providers/fetch.h"
#include "providers/market.h"
#include "providers/text.h"

namespace brisvale::providers {
namespace {

// A header cell in upper case, as far as matching the ASCII column names needs: besides
// the ASCII letters, only these characters have upper-case forms made of ASCII letters.
std::string upper_for_match(std::string_view cell) {
  static const std::vector<std::pair<std::string_view, std::string_view>> kSpecial = {
      {"\u017F", "S"},   {"\u0131", "I"},   {"\uFB00", "FF"}, {"\uFB01", "FI"}, {"\uFB02", "FL"},
      {"\uFB03", "FFI"}, {"\uFB04", "FFL"}, {"\uFB05", "ST"}, {"\uFB06", "ST"},
  };
  std::string out;
  std::size_t i = 0;
  while (i < cell.size()) {
    bool replaced = false;
    for (const auto& [from, to] : kSpecial) {
      if (cell.substr(i, from.size()) == from) {
        out += to;
        i += from.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    char c = cell[i++];
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace

std::string fetch_nse_csv(const HttpClient& client, const ServiceUrls& urls,
                          const std::string& file) {
  HttpResponse reply = get_reply(client, urls.nse + "/content/equities/" + file);
  if (reply.status < 200 || reply.status > 299) {
    throw CommandError("NSE " + file + ": HTTP " + status_text(reply.status));
  }
  return to_valid_utf8(reply.body);
}

std::vector<std::string> split_csv_line(std::string_view line) {
  std::vector<std::string> cells;
  std::string current;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back(trim_unicode(current));
      current.clear();
    } else {
      current += c;
    }
  }
  cells.emplace_back(trim_unicode(current));
  return cells;
}

std::optional<CsvColumns> find_csv_columns(std::string_view header,
                                           const std::vector<std::string>& names) {
  std::vector<std::string> cells;
  for (const auto& cell : split_csv_line(header)) cells.push_back(upper_for_match(cell));
  CsvColumns positions;
  for (const auto& name : names) {
    auto it = std::find(cells.begin(), cells.end(), name);
    if (it == cells.end()) return std::nullopt;
    positions.push_back(static_cast<std::size_t>(it - cells.begin()));
  }
  return positions;
}

std::vector<Json> read_csv_table(
    std::string_view text, const std::vector<std::string>& names,
    const std::function<std::optional<Json>(std::string_view, const CsvColumns&)>& row_reader) {
  std::vector<Json> records;
  std::optional<CsvColumns> columns;
  bool header_seen = false;
  for (std::string_view line : text_lines(text)) {
    if (trim_unicode(line).empty()) continue;
    if (!header_seen) {
      header_seen = true;
      columns = find_csv_columns(line, names);
      if (!columns) return records;
      continue;
    }
    if (auto record = row_reader(line, *columns)) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace brisvale::providers
