#include "core/command_error.h"
#include "providers/commands.h"
#include "providers/fetch.h"
#include "providers/market.h"

namespace brisvale::providers {
namespace {

struct FxRate {
  std::string currency;
  double rate;
  std::string date;
};

// Three letters, and not the rupee itself. Anything else would change the request's
// currency list, so it is left out rather than sent.
bool wanted_code(const std::string& code) {
  if (code.size() != 3 || code == "INR") return false;
  for (char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

Json fx_rates(const HttpClient& client, const ServiceUrls& urls,
              const std::vector<std::string>& currencies) {
  std::vector<std::string> wanted;
  for (const auto& code : currencies) {
    if (wanted_code(code)) wanted.push_back(code);
  }
  Json out = Json::array();
  if (wanted.empty()) return out;

  std::string joined;
  for (const auto& code : wanted) joined += (joined.empty() ? "" : ",") + form_urlencode(code);
  std::vector<FxRate> rates;
  try {
    const Json reply = get_json(client, urls.fx + "/latest?from=INR&to=" + joined);
    const std::string date = read_text(member(&reply, "date")).value_or("");
    const Json* table = member(&reply, "rates");
    for (const auto& code : wanted) {
      auto value = read_number(member(table, code.c_str()));
      if (value && *value > 0) rates.push_back({code, 1.0 / *value, date});
    }
  } catch (const CommandError&) {
    // The service is one source of two: whatever it could not price goes to the quotes.
  }

  std::vector<std::string> missing;
  for (const auto& code : wanted) {
    bool found = false;
    for (const auto& rate : rates) found = found || rate.currency == code;
    if (!found) missing.push_back(code);
  }
  if (!missing.empty()) {
    std::vector<std::string> symbols;
    for (const auto& code : missing) symbols.push_back(code + "INR=X");
    const auto quotes = fetch_quotes(client, urls, symbols);
    for (std::size_t i = 0; i < missing.size() && i < quotes.size(); ++i) {
      if (quotes[i].price) {
        rates.push_back({missing[i], *quotes[i].price, quotes[i].date.value_or("")});
      }
    }
  }
  for (const auto& rate : rates) {
    Json entry = Json::object();
    entry["currency"] = rate.currency;
    entry["rate"] = rate.rate;
    entry["date"] = rate.date;
    out.push_back(std::move(entry));
  }
  return out;
}

Json fx_history(const HttpClient& client, const ServiceUrls& urls, const std::string& currency,
                const std::string& start) {
  const Json reply = get_json(client, urls.fx + "/" + form_urlencode(start) +
                                          "..?from=" + form_urlencode(currency) + "&to=INR");
  std::vector<NavPoint> points;
  const Json* table = member(&reply, "rates");
  if (table != nullptr && table->is_object()) {
    for (const auto& [day, values] : table->items()) {
      if (auto inr = read_number(member(&values, "INR"))) points.push_back({day, *inr});
    }
  }
  sort_by_date(points);
  return nav_points_json(points);
}

Json market_fx(Context& ctx, const Args& args) {
  const auto currencies = args.get<std::vector<std::string>>("currencies");
  return fx_rates(market_client(), ctx.urls, currencies);
}

Json market_fx_history(Context& ctx, const Args& args) {
  const auto currency = args.get<std::string>("currency");
  const auto start = args.get<std::string>("start");
  return fx_history(market_client(), ctx.urls, currency, start);
}

}  // namespace brisvale::providers
