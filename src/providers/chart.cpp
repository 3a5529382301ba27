#include "providers/chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/command_error.h"
#include "providers/fetch.h"
#include "providers/text.h"

namespace brisvale::providers {

Json nav_point_json(const NavPoint& point) {
  Json out = Json::object();
  out["date"] = point.date;
  out["nav"] = std::isfinite(point.nav) ? Json(point.nav) : Json(nullptr);
  return out;
}

Json nav_points_json(const std::vector<NavPoint>& points) {
  Json out = Json::array();
  for (const auto& point : points) out.push_back(nav_point_json(point));
  return out;
}

void sort_by_date(std::vector<NavPoint>& points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const NavPoint& a, const NavPoint& b) { return a.date < b.date; });
}

const Json* member(const Json* value, const char* key) {
  if (value == nullptr || !value->is_object()) return nullptr;
  auto it = value->find(key);
  return it == value->end() ? nullptr : &*it;
}

const Json* first_element(const Json* value) {
  if (value == nullptr || !value->is_array() || value->empty()) return nullptr;
  return &(*value)[0];
}

std::optional<std::int64_t> read_integer(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto v = value->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(v);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

std::optional<double> read_number(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string> read_text(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::string normalize_symbol(const std::string& symbol) {
  for (std::string_view suffix : {"-RR.NS", "-IV.NS"}) {
    if (symbol.size() > suffix.size() && symbol.ends_with(suffix)) {
      return symbol.substr(0, symbol.size() - suffix.size()) + ".NS";
    }
  }
  return symbol;
}

std::string chart_url(const ServiceUrls& urls, const std::string& symbol, std::string_view query) {
  return urls.chart + "/v8/finance/chart/" + form_urlencode(symbol) + std::string(query);
}

const Json* chart_result(const Json& reply) {
  return first_element(member(member(&reply, "chart"), "result"));
}

std::string chart_explanation(const Json& reply, const std::string& fallback) {
  auto text = read_text(member(member(member(&reply, "chart"), "error"), "description"));
  return text ? *text : fallback;
}

std::vector<NavPoint> chart_points(const Json& timestamps, const Json& values) {
  std::vector<NavPoint> points;
  const std::size_t n = std::min(timestamps.size(), values.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto time = read_integer(&timestamps[i]);
    auto value = read_number(&values[i]);
    if (!time || !value || !(*value > 0)) continue;
    auto date = utc_date_text(*time);
    if (!date) continue;
    points.push_back({*date, *value});
  }
  return points;
}

std::vector<NavPoint> parse_chart_series(const Json& reply, bool prefer_adjusted) {
  const Json* result = chart_result(reply);
  const Json* timestamps = member(result, "timestamp");
  if (timestamps == nullptr || !timestamps->is_array()) return {};
  const Json* indicators = member(result, "indicators");
  auto as_array = [](const Json* v) { return v != nullptr && v->is_array() ? v : nullptr; };
  const Json* close = as_array(member(first_element(member(indicators, "quote")), "close"));
  const Json* adjusted =
      as_array(member(first_element(member(indicators, "adjclose")), "adjclose"));
  const Json* chosen = prefer_adjusted ? (adjusted ? adjusted : close) : (close ? close : adjusted);
  if (chosen == nullptr) return {};
  auto points = chart_points(*timestamps, *chosen);
  sort_by_date(points);
  return points;
}

namespace {

// Currency codes travel on into the page's settings keys and labels: only letters pass.
std::optional<std::string> currency_code(const Json* value) {
  auto text = read_text(value);
  if (!text || text->size() != 3) return std::nullopt;
  for (char c : *text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
  }
  return text;
}

struct Bar {
  std::int64_t time;
  double close;
};

}  // namespace

Quote fetch_quote(const HttpClient& client, const ServiceUrls& urls,
                  const std::string& request_symbol, const std::string& result_symbol) {
  Quote quote;
  quote.symbol = result_symbol;
  Json reply;
  try {
    reply = get_json(client, chart_url(urls, request_symbol, "?range=5d&interval=1d"));
  } catch (const CommandError& e) {
    quote.error = e.what();
    return quote;
  }
  const Json* result = chart_result(reply);
  const Json* meta = member(result, "meta");
  if (meta == nullptr || meta->is_null()) {
    quote.error = chart_explanation(reply, "No data");
    return quote;
  }
  const auto meta_time = read_integer(member(meta, "regularMarketTime"));
  const auto meta_price = read_number(member(meta, "regularMarketPrice"));
  auto meta_prev = read_number(member(meta, "previousClose"));
  if (!meta_prev) meta_prev = read_number(member(meta, "chartPreviousClose"));
  quote.currency = currency_code(member(meta, "currency"));

  std::vector<Bar> bars;
  const Json* timestamps = member(result, "timestamp");
  const Json* closes =
      member(first_element(member(member(result, "indicators"), "quote")), "close");
  if (timestamps && timestamps->is_array() && closes && closes->is_array()) {
    const std::size_t n = std::min(timestamps->size(), closes->size());
    for (std::size_t i = 0; i < n; ++i) {
      auto time = read_integer(&(*timestamps)[i]);
      auto close = read_number(&(*closes)[i]);
      if (time && close) bars.push_back({*time, *close});
    }
  }

  std::optional<double> price = meta_price;
  std::optional<std::int64_t> time = meta_time;
  if (!bars.empty()) {
    const Bar& last = bars.back();
    bool bar_wins = !meta_time;
    if (meta_time) {
      auto bar_date = utc_date_text(last.time);
      auto meta_date = utc_date_text(*meta_time);
      bar_wins = bar_date && (!meta_date || *bar_date > *meta_date);
    }
    if (bar_wins) {
      price = last.close;
      time = last.time;
    }
  }
  quote.price = price;
  if (time) quote.date = utc_date_text(*time);

  quote.prev_close = meta_prev;
  if (quote.date) {
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
      auto bar_date = utc_date_text(it->time);
      if (bar_date && *bar_date < *quote.date) {
        quote.prev_close = it->close;
        break;
      }
    }
  }
  return quote;
}

}  // namespace brisvale::providers
