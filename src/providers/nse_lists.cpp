#include "core/command_error.h"
#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"
#include "providers/text.h"

namespace brisvale::providers {
namespace {

Json date_or_null(const std::vector<std::string>& cells, std::size_t position) {
  if (position >= cells.size()) return nullptr;
  auto date = to_iso_date(cells[position]);
  return date ? Json(*date) : Json(nullptr);
}

std::optional<Json> parse_listing_row(std::string_view line, const CsvColumns& p) {
  const auto cells = split_csv_line(line);
  const auto has = [&](std::size_t i) { return i < cells.size(); };
  if (!has(p[2]) || cells[p[2]].size() != 12 || !cells[p[2]].starts_with("IN")) {
    return std::nullopt;
  }
  if (!has(p[0]) || cells[p[0]].empty() || !has(p[1])) return std::nullopt;
  Json listing = Json::object();
  listing["symbol"] = cells[p[0]];
  listing["name"] = cells[p[1]];
  listing["isin"] = cells[p[2]];
  listing["listed"] = date_or_null(cells, p[3]);
  return listing;
}

std::optional<Json> parse_symbol_change_row(std::string_view line, const CsvColumns& p) {
  const auto cells = split_csv_line(line);
  const auto has = [&](std::size_t i) { return i < cells.size(); };
  if (!has(p[1]) || !has(p[2])) return std::nullopt;
  const std::string& old_symbol = cells[p[1]];
  const std::string& new_symbol = cells[p[2]];
  if (old_symbol.empty() || new_symbol.empty() || old_symbol == new_symbol) return std::nullopt;
  if (!has(p[0])) return std::nullopt;
  Json change = Json::object();
  change["name"] = cells[p[0]];
  change["old"] = old_symbol;
  change["new"] = new_symbol;
  change["date"] = date_or_null(cells, p[3]);
  return change;
}

}  // namespace

Json nse_list(const HttpClient& client, const ServiceUrls& urls, bool symbol_changes) {
  const std::string file = symbol_changes ? "symbolchange.csv" : "EQUITY_L.csv";
  const std::string text = fetch_nse_csv(client, urls, file);
  const auto records =
      symbol_changes
          ? read_csv_table(text,
                           {"NAME OF THE COMPANY", "OLD SYMBOL", "NEW SYMBOL", "EFFECTIVE DATE"},
                           parse_symbol_change_row)
          : read_csv_table(text, {"SYMBOL", "NAME OF COMPANY", "ISIN NUMBER", "DATE OF LISTING"},
                           parse_listing_row);
  if (records.empty()) {
    throw CommandError(symbol_changes ? "NSE code changes: nothing could be read"
                                      : "NSE equity list: nothing could be read");
  }
  return Json(records);
}

Json nse_equities(Context& ctx, const Args&) {
  return nse_list(market_client(), ctx.urls, /*symbol_changes=*/false);
}

Json nse_symbol_changes(Context& ctx, const Args&) {
  return nse_list(market_client(), ctx.urls, /*symbol_changes=*/true);
}

}  // namespace brisvale::providers
