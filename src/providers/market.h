#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/http_client.h"
#include "core/json.h"
#include "core/service_urls.h"
#include "core/connection.h"
#include "providers/chart.h"
#include "state/app_state.h"

// The bodies of the market commands, over a given client, so a caller can set its limits.
namespace brisvale::providers {

Json search_instruments(const HttpClient& client, const ServiceUrls& urls,
                        const std::string& query);

// Monthly adjusted closes, or with `weekly` the weekly closes, over the whole history.
Json price_history(const HttpClient& client, const ServiceUrls& urls, const std::string& symbol,
                   bool weekly);

// The close (or with `high` the day's high) of the last bar on or before `date`.
std::optional<NavPoint> price_on(const HttpClient& client, const ServiceUrls& urls,
                                 const std::string& symbol, const std::string& date, bool high);

Json dividend_history(const HttpClient& client, const ServiceUrls& urls, const std::string& symbol);

Json fx_rates(const HttpClient& client, const ServiceUrls& urls,
              const std::vector<std::string>& currencies);
Json fx_history(const HttpClient& client, const ServiceUrls& urls, const std::string& currency,
                const std::string& start);

Json mf_history(const HttpClient& client, const ServiceUrls& urls, const std::string& code);

// One scheme of the AMFI list, named after the mf_schemes columns it fills.
struct SchemeRecord {
  std::string code;
  std::string name;
  std::optional<std::string> isin_growth;
  std::optional<std::string> isin_reinv;
  std::optional<double> nav;
  std::optional<std::string> nav_date;
  std::optional<std::string> category;
};

std::vector<SchemeRecord> parse_amfi_navall(std::string_view text);
// Upserts the records into mf_schemes in one transaction; throws with SQLite's text.
void upsert_schemes(const ledger::Connection& db, const std::vector<SchemeRecord>& records);
// Downloads, reads and stores the list; answers the number of records.
// `opening`, when given, names the opening of the ledger the list is meant for (see
// AppState::with_db); the list is then written into no other.
std::size_t amfi_sync(AppState& state, const HttpClient& client, const ServiceUrls& urls,
                      const std::optional<std::string>& opening = std::nullopt);

// The exchange's archive files.
std::string fetch_nse_csv(const HttpClient& client, const ServiceUrls& urls,
                          const std::string& file);
std::vector<std::string> split_csv_line(std::string_view line);
using CsvColumns = std::vector<std::size_t>;
std::optional<CsvColumns> find_csv_columns(std::string_view header,
                                           const std::vector<std::string>& names);
std::vector<Json> read_csv_table(
    std::string_view text, const std::vector<std::string>& names,
    const std::function<std::optional<Json>(std::string_view, const CsvColumns&)>& row_reader);
Json nse_list(const HttpClient& client, const ServiceUrls& urls, bool symbol_changes);

}  // namespace brisvale::providers
