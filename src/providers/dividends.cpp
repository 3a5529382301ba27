#include "core/command_error.h"
#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"
#include "providers/text.h"

namespace brisvale::providers {
namespace {

std::optional<std::string> event_date(const Json& record) {
  auto time = read_integer(member(&record, "date"));
  return time ? utc_date_text(*time) : std::nullopt;
}

// The members of an event map in ascending order of their keys.
std::vector<const Json*> by_key(const Json* events) {
  std::vector<std::pair<std::string, const Json*>> members;
  if (events != nullptr && events->is_object()) {
    for (const auto& [key, value] : events->items()) members.emplace_back(key, &value);
  }
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Json*> out;
  for (const auto& [key, value] : members) out.push_back(value);
  return out;
}

}  // namespace

Json dividend_history(const HttpClient& client, const ServiceUrls& urls,
                      const std::string& symbol) {
  const Json reply = get_json(client, chart_url(urls, normalize_symbol(symbol),
                                                "?range=max&interval=1mo&events=div%2Csplit"));
  const Json* result_list = member(member(&reply, "chart"), "result");
  if (result_list == nullptr || result_list->is_null()) {
    throw CommandError(chart_explanation(reply, "No data"));
  }
  const Json* events = member(first_element(result_list), "events");

  std::vector<NavPoint> dividends;
  for (const Json* record : by_key(member(events, "dividends"))) {
    auto date = event_date(*record);
    auto amount = read_number(member(record, "amount"));
    if (date && amount && *amount > 0) dividends.push_back({*date, *amount});
  }
  std::vector<NavPoint> splits;
  for (const Json* record : by_key(member(events, "splits"))) {
    const double numerator = read_number(member(record, "numerator")).value_or(0);
    const double denominator = read_number(member(record, "denominator")).value_or(0);
    auto date = event_date(*record);
    if (date && numerator > 0 && denominator > 0) {
      splits.push_back({*date, numerator / denominator});
    }
  }
  sort_by_date(dividends);
  sort_by_date(splits);
  Json out = Json::object();
  out["dividends"] = nav_points_json(dividends);
  out["splits"] = nav_points_json(splits);
  return out;
}

Json market_dividends(Context& ctx, const Args& args) {
  const auto symbol = args.get<std::string>("symbol");
  return dividend_history(market_client(), ctx.urls, symbol);
}

}  // namespace brisvale::providers
