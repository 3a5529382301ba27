#include <array>

#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"

namespace brisvale::providers {

Json search_instruments(const HttpClient& client, const ServiceUrls& urls,
                        const std::string& query) {
  static constexpr std::array<std::string_view, 4> kKinds = {"EQUITY", "ETF", "MUTUALFUND",
                                                             "CRYPTOCURRENCY"};
  const Json reply =
      get_json(client, urls.search + "/v1/finance/search?q=" + form_urlencode(query) +
                           "&quotesCount=12&newsCount=0&listsCount=0");
  Json hits = Json::array();
  const Json* quotes = member(&reply, "quotes");
  if (quotes == nullptr || !quotes->is_array()) return hits;
  std::vector<std::string> seen;
  for (const auto& entry : *quotes) {
    auto kind = read_text(member(&entry, "quoteType"));
    if (!kind || std::find(kKinds.begin(), kKinds.end(), *kind) == kKinds.end()) continue;
    auto symbol = read_text(member(&entry, "symbol"));
    if (!symbol) continue;
    const std::string normalized = normalize_symbol(*symbol);
    if (std::find(seen.begin(), seen.end(), normalized) != seen.end()) continue;
    seen.push_back(normalized);
    auto name = read_text(member(&entry, "longname"));
    if (!name) name = read_text(member(&entry, "shortname"));
    auto exchange = read_text(member(&entry, "exchDisp"));
    if (!exchange) exchange = read_text(member(&entry, "exchange"));
    Json hit = Json::object();
    hit["symbol"] = normalized;
    hit["name"] = name.value_or("");
    hit["exchange"] = exchange.value_or("");
    hit["kind"] = *kind;
    hits.push_back(std::move(hit));
  }
  return hits;
}

Json market_search(Context& ctx, const Args& args) {
  const auto query = args.get<std::string>("query");
  return search_instruments(market_client(), ctx.urls, query);
}

}  // namespace brisvale::providers
