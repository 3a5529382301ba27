#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/http_client.h"
#include "core/json.h"
#include "core/service_urls.h"

// The chart endpoint, shared by quotes, histories, prices on a date and dividends, and the
// dated values every series answers.
namespace brisvale::providers {

// A dated value; `nav` that is not finite is written as null.
struct NavPoint {
  std::string date;
  double nav = 0;
};

Json nav_point_json(const NavPoint& point);
Json nav_points_json(const std::vector<NavPoint>& points);
// Ascending by date text; points of one date keep their order.
void sort_by_date(std::vector<NavPoint>& points);

// The answer for one symbol of a quote batch.
struct Quote {
  std::string symbol;
  std::optional<double> price;
  std::optional<double> prev_close;
  std::optional<std::string> currency;
  std::optional<std::string> date;
  std::optional<std::string> error;
};

Json quote_json(const Quote& quote);

// Value readings of a reply: a member counts only when it holds the expected JSON kind.
const Json* member(const Json* value, const char* key);
const Json* first_element(const Json* value);
std::optional<std::int64_t> read_integer(const Json* value);
std::optional<double> read_number(const Json* value);
std::optional<std::string> read_text(const Json* value);

// "ABC-RR.NS" and "ABC-IV.NS" are asked for as "ABC.NS"; everything else unchanged.
std::string normalize_symbol(const std::string& symbol);

// The request URL of the chart endpoint for a symbol, encoded as given, and a form's query.
std::string chart_url(const ServiceUrls& urls, const std::string& symbol, std::string_view query);

// chart.result[0], when the reply has a non-empty result array.
const Json* chart_result(const Json& reply);

// chart.error.description when it is a text, else the reader's own fallback.
std::string chart_explanation(const Json& reply, const std::string& fallback);

// The points of paired timestamps and values: integer times, values above 0, index order.
std::vector<NavPoint> chart_points(const Json& timestamps, const Json& values);

// A chart reply as a date-sorted series of closes or adjusted closes, whichever array is
// preferred and present.
std::vector<NavPoint> parse_chart_series(const Json& reply, bool prefer_adjusted);

// One quote-form request for `request_symbol`; the Quote carries `result_symbol`. Never
// fails: every problem ends in the Quote's error.
Quote fetch_quote(const HttpClient& client, const ServiceUrls& urls,
                  const std::string& request_symbol, const std::string& result_symbol);

// Quotes for every symbol in input order, six requests at a time, then a repair pass for
// stale ".NS" quotes under "-RR.NS" and "-IV.NS".
std::vector<Quote> fetch_quotes(const HttpClient& client, const ServiceUrls& urls,
                                const std::vector<std::string>& symbols);

}  // namespace brisvale::providers
