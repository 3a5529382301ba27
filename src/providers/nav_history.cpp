#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"
#include "providers/text.h"

namespace brisvale::providers {

Json mf_history(const HttpClient& client, const ServiceUrls& urls, const std::string& code) {
  const Json reply = get_json(client, urls.nav + "/mf/" + form_urlencode(code));
  std::vector<NavPoint> points;
  const Json* entries = member(&reply, "data");
  if (entries != nullptr && entries->is_array()) {
    for (const auto& entry : *entries) {
      auto date_text = read_text(member(&entry, "date"));
      auto nav_text = read_text(member(&entry, "nav"));
      if (!date_text || !nav_text) continue;
      auto date = from_day_month_year(*date_text);
      auto nav = parse_decimal(*nav_text);
      if (date && nav) points.push_back({*date, *nav});
    }
  }
  sort_by_date(points);
  return nav_points_json(points);
}

Json market_mf_history(Context& ctx, const Args& args) {
  const auto code = args.get<std::string>("code");
  return mf_history(market_client(), ctx.urls, code);
}

}  // namespace brisvale::providers
