#include <future>

#include "providers/chart.h"
#include "providers/commands.h"
#include "providers/fetch.h"

namespace brisvale::providers {
namespace {

constexpr std::size_t kChunk = 6;

Json optional_json(const auto& value) { return value ? Json(*value) : Json(nullptr); }

// The quote of a ".NS" symbol whose plain base has no hyphen and whose date lags the call's
// latest: such a share often trades on for a while under a related series symbol.
bool is_stale(const Quote& quote, const std::optional<std::string>& latest) {
  const std::string& s = quote.symbol;
  if (!s.ends_with(".NS")) return false;
  const std::string base = s.substr(0, s.size() - 3);
  if (base.empty() || base.find('-') != std::string::npos) return false;
  return quote.date && latest && *quote.date < *latest;
}

void repair(const HttpClient& client, const ServiceUrls& urls, Quote& stale) {
  const std::string base = stale.symbol.substr(0, stale.symbol.size() - 3);
  for (const char* suffix : {"-RR.NS", "-IV.NS"}) {
    const std::string candidate_symbol = base + suffix;
    Quote candidate = fetch_quote(client, urls, candidate_symbol, candidate_symbol);
    if (!candidate.price || !candidate.date || candidate.error ||
        !(*stale.date < *candidate.date)) {
      continue;
    }
    stale.prev_close = stale.price ? stale.price : candidate.prev_close;
    stale.price = candidate.price;
    stale.date = candidate.date;
    if (!stale.currency) stale.currency = candidate.currency;
    stale.error.reset();
    return;
  }
}

}  // namespace

Json quote_json(const Quote& quote) {
  Json out = Json::object();
  out["symbol"] = quote.symbol;
  out["price"] = optional_json(quote.price);
  out["prev_close"] = optional_json(quote.prev_close);
  out["currency"] = optional_json(quote.currency);
  out["date"] = optional_json(quote.date);
  out["error"] = optional_json(quote.error);
  return out;
}

std::vector<Quote> fetch_quotes(const HttpClient& client, const ServiceUrls& urls,
                                const std::vector<std::string>& symbols) {
  std::vector<Quote> quotes;
  quotes.reserve(symbols.size());
  for (std::size_t start = 0; start < symbols.size(); start += kChunk) {
    const std::size_t end = std::min(symbols.size(), start + kChunk);
    std::vector<std::future<Quote>> chunk;
    for (std::size_t i = start; i < end; ++i) {
      chunk.push_back(std::async(std::launch::async, [&client, &urls, &symbol = symbols[i]] {
        return fetch_quote(client, urls, normalize_symbol(symbol), symbol);
      }));
    }
    for (auto& pending : chunk) quotes.push_back(pending.get());
  }

  std::optional<std::string> latest;
  for (const auto& quote : quotes) {
    if (quote.date && (!latest || *quote.date > *latest)) latest = quote.date;
  }
  for (auto& quote : quotes) {
    if (is_stale(quote, latest)) repair(client, urls, quote);
  }
  return quotes;
}

Json market_quotes(Context& ctx, const Args& args) {
  const auto symbols = args.get<std::vector<std::string>>("symbols");
  const HttpClient client = market_client();
  Json out = Json::array();
  for (const auto& quote : fetch_quotes(client, ctx.urls, symbols))
    out.push_back(quote_json(quote));
  return out;
}

}  // namespace brisvale::providers
