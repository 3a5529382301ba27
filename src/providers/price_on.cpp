#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"
#include "providers/text.h"

namespace brisvale::providers {
namespace {

constexpr std::int64_t kDay = 86400;

std::vector<NavPoint> daily_highs(const Json& reply) {
  const Json* result = chart_result(reply);
  if (result == nullptr || !result->is_object()) return {};
  const Json* timestamps = member(result, "timestamp");
  const Json* highs = member(first_element(member(member(result, "indicators"), "quote")), "high");
  if (timestamps == nullptr || !timestamps->is_array() || highs == nullptr || !highs->is_array()) {
    return {};
  }
  auto points = chart_points(*timestamps, *highs);
  sort_by_date(points);
  return points;
}

std::optional<NavPoint> last_on_or_before(std::vector<NavPoint> series, const std::string& date) {
  std::optional<NavPoint> kept;
  for (auto& point : series) {
    if (point.date <= date) kept = std::move(point);
  }
  return kept;
}

}  // namespace

std::optional<NavPoint> price_on(const HttpClient& client, const ServiceUrls& urls,
                                 const std::string& symbol, const std::string& date, bool high) {
  const std::int64_t day = parse_iso_date(date);
  const std::string query = "?period1=" + std::to_string((day - 10) * kDay) +
                            "&period2=" + std::to_string((day + 1) * kDay) + "&interval=1d";
  const Json reply = get_json(client, chart_url(urls, normalize_symbol(symbol), query));
  return last_on_or_before(high ? daily_highs(reply) : parse_chart_series(reply, false), date);
}

namespace {

Json price_on_command(Context& ctx, const Args& args, bool high) {
  const auto symbol = args.get<std::string>("symbol");
  const auto date = args.get<std::string>("date");
  parse_iso_date(date);  // a bad date fails before a client is built
  auto point = price_on(market_client(), ctx.urls, symbol, date, high);
  return point ? nav_point_json(*point) : Json(nullptr);
}

}  // namespace

Json market_price_on(Context& ctx, const Args& args) { return price_on_command(ctx, args, false); }

Json market_price_high_on(Context& ctx, const Args& args) {
  return price_on_command(ctx, args, true);
}

}  // namespace brisvale::providers
