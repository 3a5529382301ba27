#include "core/command_error.h"
#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"

namespace brisvale::providers {

Json price_history(const HttpClient& client, const ServiceUrls& urls, const std::string& symbol,
                   bool weekly) {
  const Json reply =
      get_json(client, chart_url(urls, normalize_symbol(symbol),
                                 weekly ? "?range=max&interval=1wk" : "?range=max&interval=1mo"));
  auto points = parse_chart_series(reply, /*prefer_adjusted=*/!weekly);
  if (points.empty()) throw CommandError(chart_explanation(reply, "No history"));
  return nav_points_json(points);
}

Json market_history(Context& ctx, const Args& args) {
  const auto symbol = args.get<std::string>("symbol");
  return price_history(market_client(), ctx.urls, symbol, /*weekly=*/false);
}

Json market_history_weekly(Context& ctx, const Args& args) {
  const auto symbol = args.get<std::string>("symbol");
  return price_history(market_client(), ctx.urls, symbol, /*weekly=*/true);
}

}  // namespace brisvale::providers
