/*
 * Tests the dated series read from the services: price histories, the price or high on a day,
 * dividends and splits, fund values and exchange rates. A test puts a body on the fake server,
 * runs a command and compares the dumped answer or the error text, which some tables mark with a
 * leading "!". Price series are put together by the helpers at the top, while other bodies are
 * written out in place. The recorded targets show how arguments were encoded into the URL.
 */
#include <gmock/gmock.h>

#include "market_fixture.h"
#include "providers/text.h"

namespace brisvale {
namespace {

using providers::days_from_civil;

// The default is 10:00 UTC; other values place a bar early or late in the day to test which day it
// is counted under.
std::string t(int y, unsigned m, unsigned d, int seconds = 36000) {
  return std::to_string(days_from_civil(y, m, d) * 86400 + seconds);
}

// The quote argument is a whole JSON object, so a case can leave out close or add high. Without an
// adjclose array its block is absent, not empty.
std::string series(const std::string& timestamps, const std::string& quote,
                   const std::string& adjclose = "") {
  std::string indicators = R"({"quote":[)" + quote + "]";
  if (!adjclose.empty()) indicators += R"(,"adjclose":[{"adjclose":)" + adjclose + "}]";
  return R"({"chart":{"result":[{"meta":{},"timestamp":)" + timestamps + R"(,"indicators":)" +
         indicators + "}}]}}";
}

// With closes 3, 1, 2 each value equals its day, so a value parted from its date by sorting would
// show.
const std::string kThreeDays =
    "[" + t(2024, 1, 3) + "," + t(2024, 1, 1) + "," + t(2024, 1, 2) + "]";

TEST_F(MarketTest, HistoriesChooseTheirSeriesAndSortByDate) {
  struct Case {
    const char* name;
    std::string body;
    const char* monthly;  // answer, or "!" + error text
    const char* weekly;
  };
  // Monthly prefers adjusted closes and weekly plain ones, and each turns to the other array only
  // when its own is absent: an array of nulls is still chosen and ends in "No history". In the UTC
  // case 66600 seconds is 18:30, midnight in India, yet the bar stays on 30 April. Time -1 falls
  // on 1969-12-31, so the division must round down. Value 1 stays ahead of 4 although its time is
  // later, because ties keep the reply's order.
  const std::vector<Case> cases = {
      {"both arrays", series(kThreeDays, R"({"close":[3,1,2]})", "[30,10,20]"),
       R"([{"date":"2024-01-01","nav":10.0},{"date":"2024-01-02","nav":20.0},{"date":"2024-01-03","nav":30.0}])",
       R"([{"date":"2024-01-01","nav":1.0},{"date":"2024-01-02","nav":2.0},{"date":"2024-01-03","nav":3.0}])"},
      {"nulls, zero and negatives give no point; longer timestamps ignored",
       series("[" + t(2024, 1, 1) + "," + t(2024, 1, 2) + "," + t(2024, 1, 3) + "," +
                  t(2024, 1, 4) + "]",
              R"({"close":[10.5,null,0,-3]})"),
       R"([{"date":"2024-01-01","nav":10.5}])", R"([{"date":"2024-01-01","nav":10.5}])"},
      {"preferred array of nulls is still chosen",
       series(kThreeDays, R"({"close":[3,1,2]})", "[null,null,null]"), "!No history",
       R"([{"date":"2024-01-01","nav":1.0},{"date":"2024-01-02","nav":2.0},{"date":"2024-01-03","nav":3.0}])"},
      {"weekly falls back to adjusted closes", series("[" + t(2024, 1, 1) + "]", "{}", "[7]"),
       R"([{"date":"2024-01-01","nav":7.0}])", R"([{"date":"2024-01-01","nav":7.0}])"},
      {"UTC day, before 1970, fractional time, same-day bars keep reply order",
       series("[" + t(2024, 4, 30, 66600) + ",-1,1.0," + t(2024, 4, 30, 100) + "]",
              R"({"close":[1,2,3,4]})"),
       R"([{"date":"1969-12-31","nav":2.0},{"date":"2024-04-30","nav":1.0},{"date":"2024-04-30","nav":4.0}])",
       R"([{"date":"1969-12-31","nav":2.0},{"date":"2024-04-30","nav":1.0},{"date":"2024-04-30","nav":4.0}])"},
      {"service explanation", R"({"chart":{"result":null,"error":{"description":"Not found"}}})",
       "!Not found", "!Not found"},
      {"empty explanation", R"({"chart":{"result":null,"error":{"description":""}}})", "!", "!"},
      {"explanation not a text", R"({"chart":{"result":null,"error":{"description":5}}})",
       "!No history", "!No history"},
      {"a JSON array", "[1,2]", "!No history", "!No history"},
      {"not JSON", "<html/>", "!error decoding response body", "!error decoding response body"},
  };
  for (const auto& c : cases) {
    server.on("GET", "/v8/finance/chart/ABC.NS", Reply_::json(c.body, 404));
    for (auto [command, expected] :
         {std::pair{"market_history", c.monthly}, std::pair{"market_history_weekly", c.weekly}}) {
      Reply r = app.call(command, {{"symbol", "ABC-RR.NS"}});
      // The mark keeps an error apart from an answer. A bare "!" is an error with empty text,
      // which is passed on and not replaced by "No history".
      const std::string got = r.ok ? r.value.dump() : "!" + r.value.get<std::string>();
      EXPECT_EQ(got, expected) << c.name << " / " << command;
    }
  }
  const auto targets = server.targets();
  ASSERT_GE(targets.size(), 2u);
  // The -RR suffix is already gone from the symbol in both requests of the first case.
  EXPECT_EQ(targets[0], "/v8/finance/chart/ABC.NS?range=max&interval=1mo");
  EXPECT_EQ(targets[1], "/v8/finance/chart/ABC.NS?range=max&interval=1wk");
}

TEST_F(MarketTest, PriceOnAsksForTheElevenDayWindow) {
  server.otherwise([](const FakeServer::Request&) { return Reply_::json("{}"); });
  // The window runs from ten days before the date to one day after it. For 1969-12-25, day -7,
  // that is -17 * 86400 = -1468800 and -6 * 86400 = -518400. A reply with no result gives null,
  // not an error.
  for (const char* date : {"2024-03-15", "2024-03-01", "1969-12-25"}) {
    EXPECT_EQ(app.ok("market_price_on", {{"symbol", "^NSEI"}, {"date", date}}), nullptr);
  }
  const auto secs = [](int y, unsigned m, unsigned d) {
    return std::to_string(days_from_civil(y, m, d) * 86400);
  };
  EXPECT_EQ(server.targets(),
            (std::vector<std::string>{
                "/v8/finance/chart/%5ENSEI?period1=" + secs(2024, 3, 5) +
                    "&period2=" + secs(2024, 3, 16) + "&interval=1d",
                "/v8/finance/chart/%5ENSEI?period1=" + secs(2024, 2, 20) +
                    "&period2=" + secs(2024, 3, 2) + "&interval=1d",
                "/v8/finance/chart/%5ENSEI?period1=-1468800&period2=-518400&interval=1d"}));
}

TEST_F(MarketTest, PriceOnRefusesBadDatesWithoutAsking) {
  // The date is checked before any request is sent. A day that does not exist, such as 30
  // February, gets the same text as month 13.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"2024-02-30", "input is out of range"},
      {"2024-13-01", "input is out of range"},
      {"2024/03/15", "input contains invalid characters"},
      {"2024-03", "premature end of input"},
      {"", "premature end of input"},
      {"2024-03-15T10:00", "trailing input"},
  };
  for (const auto& [date, text] : cases) {
    EXPECT_EQ(app.error("market_price_on", {{"symbol", "ABC.NS"}, {"date", date}}), text) << date;
    EXPECT_EQ(app.error("market_price_high_on", {{"symbol", "ABC.NS"}, {"date", date}}), text);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(MarketTest, PriceOnTakesTheLastBarOnOrBeforeTheDay) {
  struct Case {
    const char* name;
    std::string body;
    const char* close;
    const char* high;
  };
  // Asked for Sunday 2024-03-17.
  const std::string days = "[" + t(2024, 3, 15) + "," + t(2024, 3, 16, 66600) + "," +
                           t(2024, 3, 16, 70000) + "," + t(2024, 3, 18) + "]";
  // Monday's bar is past the day asked for, and the later of the two Saturday bars wins: close 12,
  // high 22. A high of null or 0 is no point, so with Friday and Saturday both unusable the answer
  // is null. The close command turns to adjusted closes when there are no plain ones; the high
  // command has no such substitute.
  const std::vector<Case> cases = {
      {"Friday, then two bars on Saturday, then Monday",
       series(days, R"({"close":[10,11,12,13],"high":[20,21,22,23]})"),
       R"({"date":"2024-03-16","nav":12.0})", R"({"date":"2024-03-16","nav":22.0})"},
      {"high of null and 0 give no point",
       series("[" + t(2024, 3, 15) + "," + t(2024, 3, 16) + "," + t(2024, 3, 18) + "]",
              R"({"close":[1,2,3],"high":[null,0,101.5]})"),
       R"({"date":"2024-03-16","nav":2.0})", "null"},
      {"no high array: no fall back to closes", series(days, R"({"close":[10,11,12,13]})"),
       R"({"date":"2024-03-16","nav":12.0})", "null"},
      {"adjusted close without close", series(days, "{}", "[5,6,7,8]"),
       R"({"date":"2024-03-16","nav":7.0})", "null"},
      {"all bars after the day", series("[" + t(2024, 3, 18) + "]", R"({"close":[1],"high":[1]})"),
       "null", "null"},
      {"unknown symbol", R"({"chart":{"result":null,"error":{"description":"Not found"}}})", "null",
       "null"},
  };
  for (const auto& c : cases) {
    server.on("GET", "/v8/finance/chart/ABC.NS", Reply_::json(c.body, 404));
    const Json args = {{"symbol", "ABC.NS"}, {"date", "2024-03-17"}};
    EXPECT_EQ(app.ok("market_price_on", args).dump(), c.close) << c.name;
    EXPECT_EQ(app.ok("market_price_high_on", args).dump(), c.high) << c.name;
  }
  // A body that is not JSON stays an error, while the service's own explanation above gives null.
  server.on("GET", "/v8/finance/chart/ABC.NS", Reply_::text("<html/>"));
  EXPECT_EQ(app.error("market_price_on", {{"symbol", "ABC.NS"}, {"date", "2024-03-17"}}),
            "error decoding response body");
}

TEST_F(MarketTest, DividendsAndSplitsAreReadFromTheEvents) {
  struct Case {
    const char* name;
    std::string body;
    const char* expected;
  };
  // 80000 seconds is 22:13:20 UTC, already the next day in India, and the event still counts for
  // the 14th.
  const std::string d1 = t(2023, 11, 14, 80000), d2 = t(2023, 6, 1);
  // Two dividends share d1 and come out as 1.5 then 2, because key a precedes b and ties keep that
  // order. A split becomes numerator over denominator, 1 / 10 = 0.1. Entries with a zero or text
  // amount, a date written as a decimal, a zero denominator or no numerator are left out. An empty
  // result list is a valid empty answer, but a null result is an error.
  const std::vector<Case> cases = {
      {"events in key order, sorted by date",
       R"({"chart":{"result":[{"events":{"dividends":{"b":{"amount":2,"date":)" + d1 +
           R"(},"a":{"amount":1.5,"date":)" + d1 + R"(},"c":{"amount":3,"date":)" + d2 +
           R"(},"z":{"amount":0,"date":)" + d2 + R"(},"y":{"amount":"4","date":)" + d2 +
           R"(},"x":{"amount":4,"date":1.7e9}},"splits":{"s1":{"numerator":1,"denominator":10,"date":)" +
           d2 + R"(},"s2":{"numerator":2,"denominator":1,"date":)" + d1 +
           R"(},"s3":{"numerator":2,"denominator":0,"date":)" + d1 +
           R"(},"s4":{"denominator":1,"date":)" + d1 + R"(}}}}]}})",
       R"({"dividends":[{"date":"2023-06-01","nav":3.0},{"date":"2023-11-14","nav":1.5},{"date":"2023-11-14","nav":2.0}],"splits":[{"date":"2023-06-01","nav":0.1},{"date":"2023-11-14","nav":2.0}]})"},
      {"no events", R"({"chart":{"result":[{"meta":{}}]}})", R"({"dividends":[],"splits":[]})"},
      {"empty result", R"({"chart":{"result":[]}})", R"({"dividends":[],"splits":[]})"},
      {"explanation", R"({"chart":{"result":null,"error":{"description":"Not found"}}})",
       "!Not found"},
      {"no explanation", R"({"chart":{"result":null,"error":null}})", "!No data"},
      {"JSON text", R"("hello")", "!No data"},
  };
  for (const auto& c : cases) {
    server.on("GET", "/v8/finance/chart/ABC.NS", Reply_::json(c.body, 404));
    Reply r = app.call("market_dividends", {{"symbol", "ABC-IV.NS"}});
    EXPECT_EQ(r.ok ? r.value.dump() : "!" + r.value.get<std::string>(), c.expected) << c.name;
  }
  // The comma between the two event names is sent encoded, and -IV has been removed from the
  // symbol.
  EXPECT_EQ(server.targets().front(),
            "/v8/finance/chart/ABC.NS?range=max&interval=1mo&events=div%2Csplit");
}

TEST_F(MarketTest, FundNavHistoryReadsTextValuesOldestFirst) {
  // Values must be texts and are not trimmed, so " 1 " and the number 5 are dropped, as are dates
  // that are not a real day in DD-MM-YYYY form.
  server.on("GET", "/mf/119551", Reply_::json(R"({"meta":{},"data":[
      {"date":"05-01-2024","nav":"123.4567"},
      {"date":"04-01-2024","nav":"120"},
      {"date":"04-01-2024","nav":"121"},
      {"date":"03-01-2024","nav":"N.A."},
      {"date":"03-01-2024","nav":""},
      {"date":"03-01-2024","nav":" 1 "},
      {"date":"03-01-2024","nav":5},
      {"date":"2024-01-03","nav":"1"},
      {"date":"31-02-2024","nav":"1"},
      {"date":20240103,"nav":"1"},
      {"date":"02-01-2024","nav":"nan"},
      {"date":"01-01-2024","nav":"1e2"}]})"));
  // The rows of 4 January keep the reply's order, 120 then 121, so a plain reversal of the list
  // would fail here. "1e2" is read as 100; "nan" passes as a number, and JSON, which cannot hold
  // it, shows null.
  EXPECT_EQ(app.ok("market_mf_history", {{"code", "119551"}}).dump(),
            R"([{"date":"2024-01-01","nav":100.0},{"date":"2024-01-02","nav":null},)"
            R"({"date":"2024-01-04","nav":120.0},{"date":"2024-01-04","nav":121.0},)"
            R"({"date":"2024-01-05","nav":123.4567}])");

  // JSON without a data list means an empty history, even with status 404.
  for (const char* body : {"[]", "{}", R"({"data":null})", R"({"data":{}})"}) {
    server.on("GET", "/mf/1", Reply_::json(body, 404));
    EXPECT_EQ(app.ok("market_mf_history", {{"code", "1"}}), Json::array()) << body;
  }
  server.on("GET", "/mf/1", Reply_::text("<html>404</html>", 404));
  EXPECT_EQ(app.error("market_mf_history", {{"code", "1"}}), "error decoding response body");

  server.otherwise([](const FakeServer::Request&) { return Reply_::json("{}"); });
  app.ok("market_mf_history", {{"code", "12 3/4"}});
  app.ok("market_mf_history", {{"code", ""}});
  const auto targets = server.targets();
  // Counted from the end because the earlier requests of this test are recorded too. The slash in
  // the code is sent as %2F, so it does not start another path segment.
  EXPECT_EQ(targets[targets.size() - 2], "/mf/12+3%2F4");
  EXPECT_EQ(targets.back(), "/mf/");
}

TEST_F(MarketTest, FxHistoryPassesRupeeValuesOnSorted) {
  // Unlike in the price histories, a 0 is kept. Days without an INR number are dropped: another
  // currency, a text, or a value that is no object.
  server.otherwise([](const FakeServer::Request&) {
    return Reply_::json(R"({"base":"USD","rates":{
        "2024-01-03":{"INR":83.25},"2024-01-02":{"INR":83.2},"2024-01-04":{"INR":0},
        "2024-01-05":{"EUR":1},"2024-01-06":{"INR":"83"},"2024-01-07":5}})");
  });
  EXPECT_EQ(
      app.ok("market_fx_history", {{"currency", "USD"}, {"start", "2024-01-01"}}).dump(),
      R"([{"date":"2024-01-02","nav":83.2},{"date":"2024-01-03","nav":83.25},{"date":"2024-01-04","nav":0.0}])");
  app.ok("market_fx_history", {{"currency", "usd"}, {"start", "2024 01/01"}});
  app.ok("market_fx_history", {{"currency", "USD"}, {"start", ""}});
  EXPECT_EQ(
      server.targets(),
      (std::vector<std::string>{"/2024-01-01..?from=USD&to=INR", "/2024+01%2F01..?from=usd&to=INR",
                                // a lone ".." segment is folded away by URL rules
                                "/?from=USD&to=INR"}));

  // A JSON reply without rates is an empty list even with status 422, whereas a body that is not
  // JSON is an error.
  server.otherwise(
      [](const FakeServer::Request&) { return Reply_::json(R"({"message":"x"})", 422); });
  EXPECT_EQ(app.ok("market_fx_history", {{"currency", "USD"}, {"start", "x"}}), Json::array());
  server.otherwise([](const FakeServer::Request&) { return Reply_::text("<html/>", 500); });
  EXPECT_EQ(app.error("market_fx_history", {{"currency", "USD"}, {"start", "x"}}),
            "error decoding response body");
}

}  // namespace
}  // namespace brisvale
