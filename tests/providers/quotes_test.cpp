/*
 * Tests the quote command against canned chart replies: how one reply becomes a quote, which URL a
 * symbol asks for, how parallel requests are bounded and ordered, and how a lagging NSE quote is
 * replaced. The helpers at the top build reply bodies as text; a test registers them on the fake
 * server, calls the command and compares the answer and the recorded requests. A failed symbol
 * shows up in its quote's error field while the command itself succeeds.
 */
#include <gmock/gmock.h>

#include "market_fixture.h"
#include "providers/chart.h"
#include "providers/fetch.h"
#include "providers/text.h"

namespace brisvale {
namespace {

using providers::days_from_civil;

// Unix seconds of a day at 10:00 UTC.
std::int64_t at(int y, unsigned m, unsigned d) { return days_from_civil(y, m, d) * 86400 + 36000; }
// Text form for splicing into JSON: t(2024, 3, 15) is day 19797, so 19797 * 86400 + 36000 gives
// "1710496800".
std::string t(int y, unsigned m, unsigned d) { return std::to_string(at(y, m, d)); }

// Both arrays default to JSON null, which leaves the meta object as the only source for the quote.
std::string chart(const std::string& meta, const std::string& timestamps = "null",
                  const std::string& closes = "null") {
  return R"({"chart":{"result":[{"meta":)" + meta + R"(,"timestamp":)" + timestamps +
         R"(,"indicators":{"quote":[{"close":)" + closes + R"(}]}}],"error":null}})";
}

std::string meta(double price, std::int64_t time, const std::string& extra = "") {
  return R"({"currency":"INR","regularMarketPrice":)" + std::to_string(price) +
         R"(,"regularMarketTime":)" + std::to_string(time) + R"(,"previousClose":90)" + extra + "}";
}

const char* kPath = "/v8/finance/chart/ABC.NS";

// The expected text is compared with a dump, so key order and number form (90.0, not 90) count as
// well.
struct ReadCase {
  const char* name;
  std::string body;
  const char* expected;  // the Quote as the command answers it
};

TEST_F(MarketTest, QuoteReadsTheReplyAsSpecified) {
  // A bar replaces the meta price only when its day is later: 102 of 15 March beats 101.5 of 14
  // March, and prev_close is then the 99 of the bar before. On an equal day meta keeps the price,
  // yet prev_close is still the earlier bar's 100, not meta's 90. Without a usable market time the
  // bar wins.
  const std::vector<ReadCase> cases = {
      {"meta only", chart(meta(101.5, at(2024, 3, 15))),
       R"({"symbol":"ABC.NS","price":101.5,"prev_close":90.0,"currency":"INR","date":"2024-03-15","error":null})"},
      {"last bar a day later wins",
       chart(meta(101.5, at(2024, 3, 14)), "[" + t(2024, 3, 13) + "," + t(2024, 3, 15) + "]",
             "[99,102]"),
       R"({"symbol":"ABC.NS","price":102.0,"prev_close":99.0,"currency":"INR","date":"2024-03-15","error":null})"},
      {"meta wins on the same day; a null close drops its bar",
       chart(meta(101.5, at(2024, 3, 14)),
             "[" + t(2024, 3, 13) + "," + t(2024, 3, 14) + "," + t(2024, 3, 15) + "]",
             "[100,101,null]"),
       R"({"symbol":"ABC.NS","price":101.5,"prev_close":100.0,"currency":"INR","date":"2024-03-14","error":null})"},
      {"fractional market time counts as absent",
       chart(R"({"regularMarketPrice":5,"regularMarketTime":1710496800.0})",
             "[" + t(2024, 3, 12) + "]", "[7]"),
       R"({"symbol":"ABC.NS","price":7.0,"prev_close":null,"currency":null,"date":"2024-03-12","error":null})"},
      {"second choice of previous close, pence kept as sent",
       chart(R"({"currency":"GBp","regularMarketPrice":350,"regularMarketTime":)" + t(2024, 3, 15) +
             R"(,"chartPreviousClose":340})"),
       R"({"symbol":"ABC.NS","price":350.0,"prev_close":340.0,"currency":"GBp","date":"2024-03-15","error":null})"},
      {"a currency that is not three letters is dropped",
       chart(R"({"currency":"IN'R","regularMarketPrice":1})"),
       R"({"symbol":"ABC.NS","price":1.0,"prev_close":null,"currency":null,"date":null,"error":null})"},
      {"empty meta", chart("{}"),
       R"({"symbol":"ABC.NS","price":null,"prev_close":null,"currency":null,"date":null,"error":null})"},
      {"service explanation",
       R"({"chart":{"result":null,"error":{"description":"No data found, symbol may be delisted"}}})",
       R"({"symbol":"ABC.NS","price":null,"prev_close":null,"currency":null,"date":null,"error":"No data found, symbol may be delisted"})"},
      {"empty explanation", R"({"chart":{"result":null,"error":{"description":""}}})",
       R"({"symbol":"ABC.NS","price":null,"prev_close":null,"currency":null,"date":null,"error":""})"},
      {"no explanation", R"({"chart":{"result":null,"error":null}})",
       R"({"symbol":"ABC.NS","price":null,"prev_close":null,"currency":null,"date":null,"error":"No data"})"},
      {"not JSON", "<html>busy</html>",
       R"({"symbol":"ABC.NS","price":null,"prev_close":null,"currency":null,"date":null,"error":"error decoding response body"})"},
  };
  for (const auto& c : cases) {
    // These bodies go out with status 404, which shows that the body decides the outcome and the
    // HTTP status does not.
    server.on("GET", kPath, Reply_::json(c.body, 404));
    Json answer = app.ok("market_quotes", {{"symbols", {"ABC.NS"}}});
    ASSERT_EQ(answer.size(), 1u) << c.name;
    EXPECT_EQ(answer[0].dump(), c.expected) << c.name;
  }
}

TEST_F(MarketTest, QuoteRequestsCarryTheNormalisedEncodedSymbol) {
  // An upper-case -RR or -IV directly before .NS is removed, provided something precedes it.
  // ABC-RR.NS and ABC-IV.NS both ask for ABC.NS, so that target is expected twice.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ABC-RR.NS", "ABC.NS"},
      {"ABC-IV.NS", "ABC.NS"},
      {"-RR.NS", "-RR.NS"},
      {"abc-rr.ns", "abc-rr.ns"},
      {"ABC-RR.BO", "ABC-RR.BO"},
      {"^NSEI", "%5ENSEI"},
      {"A B", "A+B"},
      {"R&D=X", "R%26D%3DX"},
      {"", ""},
  };
  // Empty meta carries no date, so no quote can lag behind another and no repair request disturbs
  // the list of targets.
  server.otherwise([](const FakeServer::Request&) { return Reply_::json(chart("{}")); });
  std::vector<std::string> symbols;
  for (const auto& [symbol, _] : cases) symbols.push_back(symbol);
  Json answer = app.ok("market_quotes", {{"symbols", symbols}});
  std::vector<std::string> targets = server.targets();
  // Requests run in parallel and arrive in no fixed order, so both lists are sorted before
  // comparing; the answers are checked by index.
  std::sort(targets.begin(), targets.end());
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    expected.push_back("/v8/finance/chart/" + cases[i].second + "?range=5d&interval=1d");
    EXPECT_EQ(answer[i]["symbol"], cases[i].first);  // reported as the caller wrote it
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(targets, expected);
  const auto request = server.requests().front();
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_EQ(request.header("User-Agent"), HttpClient::kUserAgent);
}

TEST_F(MarketTest, QuotesRunSixAtATimeAndKeepTheCallersOrder) {
  server.otherwise([](const FakeServer::Request& r) {
    // The price is the symbol's number, so order is visible in the answer.
    const std::string n = r.path.substr(r.path.find("S") + 1);
    Reply_ reply = Reply_::json(chart(R"({"regularMarketPrice":)" + n + "}"));
    // S1 waits 285 ms and S8 only 180 ms, so an answer in order of completion would be caught.
    reply.delay = std::chrono::milliseconds(300 - 15 * std::stoi(n));
    return reply;
  });
  std::vector<std::string> symbols;
  for (int i = 1; i <= 8; ++i) symbols.push_back("S" + std::to_string(i));
  symbols.push_back("S1");  // asked twice, answered twice
  Json answer = app.ok("market_quotes", {{"symbols", symbols}});
  ASSERT_EQ(answer.size(), 9u);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    EXPECT_EQ(answer[i]["symbol"], symbols[i]);
    EXPECT_EQ(answer[i]["price"], std::stod(symbols[i].substr(1)));
  }
  EXPECT_EQ(server.requests().size(), 9u);
  // The delays give the slots time to fill, so this checks that six is reached as well as not
  // exceeded.
  EXPECT_EQ(server.max_in_flight(), 6);
}

TEST_F(MarketTest, EmptySymbolListAnswersAnEmptyArray) {
  EXPECT_EQ(app.ok("market_quotes", {{"symbols", Json::array()}}), Json::array());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_THAT(app.error("market_quotes", Json::object()), ::testing::HasSubstr("symbols"));
}

// A stale NSE quote lags the latest date of the call: the share may trade under -RR / -IV.
class QuoteRepair : public MarketTest {
 protected:
  // XYZ.BO sets the latest date, 15 March, and leaves ABC.NS two days behind, which triggers the
  // repair.
  void SetUp() override {
    server.on("GET", "/v8/finance/chart/ABC.NS", Reply_::json(chart(meta(100, at(2024, 3, 13)))));
    server.on("GET", "/v8/finance/chart/XYZ.BO", Reply_::json(chart(meta(50, at(2024, 3, 15)))));
  }
  // A symbol asked for as -RR.NS or -IV.NS loses that suffix before its own request, so in these
  // tests such a target can only come from a repair.
  std::vector<std::string> repair_targets() {
    std::vector<std::string> out;
    for (const auto& target : server.targets()) {
      if (target.find("-RR") != std::string::npos || target.find("-IV") != std::string::npos) {
        out.push_back(target.substr(0, target.find('?')));
      }
    }
    return out;
  }
};

TEST_F(QuoteRepair, FirstAcceptedCandidateGivesPriceAndDate) {
  // Price and date come from the candidate, the currency stays INR despite its USD, and prev_close
  // becomes 100, the stale price, instead of 90.
  server.on(
      "GET", "/v8/finance/chart/ABC-RR.NS",
      Reply_::json(chart(R"({"currency":"USD","regularMarketPrice":104,"regularMarketTime":)" +
                         t(2024, 3, 15) + "}")));
  Json answer = app.ok("market_quotes", {{"symbols", {"ABC.NS", "XYZ.BO"}}});
  EXPECT_EQ(
      answer[0].dump(),
      R"({"symbol":"ABC.NS","price":104.0,"prev_close":100.0,"currency":"INR","date":"2024-03-15","error":null})");
  EXPECT_EQ(repair_targets(), std::vector<std::string>{"/v8/finance/chart/ABC-RR.NS"});
}

TEST_F(QuoteRepair, RejectedCandidatesLeaveTheQuoteAsItWas) {
  // A candidate needs a price and a date strictly later than the stale one; another 13 March is
  // not enough.
  const std::vector<std::pair<const char*, std::string>> rejected = {
      {"error", R"({"chart":{"result":null,"error":{"description":"gone"}}})"},
      {"no price", chart(R"({"regularMarketTime":)" + t(2024, 3, 15) + "}")},
      {"no date", chart(R"({"regularMarketPrice":104})")},
      {"not later", chart(meta(104, at(2024, 3, 13)))},
  };
  for (const auto& [name, body] : rejected) {
    // Recorded requests pile up on a server, so each row gets its own to keep the count of four
    // exact.
    FakeServer fresh;
    fresh.on("GET", "/v8/finance/chart/ABC.NS", Reply_::json(chart(meta(100, at(2024, 3, 13)))));
    fresh.on("GET", "/v8/finance/chart/XYZ.BO", Reply_::json(chart(meta(50, at(2024, 3, 15)))));
    fresh.on("GET", "/v8/finance/chart/ABC-RR.NS", Reply_::json(body));
    fresh.on("GET", "/v8/finance/chart/ABC-IV.NS", Reply_::json(body));
    testing::TestApp other(fake_urls(fresh));
    Json answer = other.ok("market_quotes", {{"symbols", {"ABC.NS", "XYZ.BO"}}});
    EXPECT_EQ(answer[0]["price"], 100.0) << name;
    EXPECT_EQ(answer[0]["date"], "2024-03-13") << name;
    EXPECT_EQ(fresh.requests().size(), 4u) << name;  // both candidates were tried, in order
    // The two quotes take places 0 and 1 in either order and the candidates follow one after the
    // other, so index 3 is -IV.
    EXPECT_EQ(fresh.requests()[3].path, "/v8/finance/chart/ABC-IV.NS") << name;
  }
}

TEST_F(QuoteRepair, OnlyPlainNseSymbolsWithADateAreRepaired) {
  // XYZ.BO is on 15 March and the other dated quotes on 13 March, so those all lag. They are
  // passed over for their form: another series suffix, no name, another exchange, lower case, or a
  // suffix the caller wrote. FAIL.NS has no date to compare.
  server.otherwise([](const FakeServer::Request& r) {
    if (r.path.find("FAIL") != std::string::npos) {
      return Reply_::json(R"({"chart":{"result":null,"error":null}})");
    }
    return Reply_::json(chart(meta(10, at(2024, 3, 13))));
  });
  Json answer = app.ok(
      "market_quotes",
      {{"symbols", {"ABC-BE.NS", ".NS", "ABC.BO", "abc.ns", "ABC-RR.NS", "FAIL.NS", "XYZ.BO"}}});
  EXPECT_EQ(answer.size(), 7u);
  EXPECT_TRUE(repair_targets().empty());
}

TEST(QuoteTransport, FailuresEndInTheQuotesErrorWithTheRequestUrl) {
  FakeServer server;
  const ServiceUrls urls = fake_urls(server);
  server.on("GET", "/v8/finance/chart/SLOW", Reply_{.never_answer = true});
  server.on("GET", "/v8/finance/chart/CUT", Reply_{.body = chart("{}"), .cut_short = true});
  // The redirect points at itself until the client gives up. Its Location has no query, yet the
  // expected error shows one, so the error names the URL first asked for.
  server.on("GET", "/v8/finance/chart/LOOP", [&](const FakeServer::Request&) {
    return Reply_{.status = 302,
                  .headers = {{"Location", server.url() + "/v8/finance/chart/LOOP"}}};
  });
  const HttpClient client(std::chrono::milliseconds(400));
  // Failures are returned in the quote, not thrown; "(none)" makes an unexpected success readable
  // in the output.
  auto error_of = [&](const std::string& symbol) {
    return providers::fetch_quote(client, urls, symbol, symbol).error.value_or("(none)");
  };
  const std::string base = urls.chart + "/v8/finance/chart/";
  const std::string query = "?range=5d&interval=1d";
  EXPECT_EQ(error_of("SLOW"), "error sending request for url (" + base + "SLOW" + query + ")");
  EXPECT_EQ(error_of("CUT"),
            "request or response body error for url (" + base + "CUT" + query + ")");
  EXPECT_EQ(error_of("LOOP"), "error following redirect for url (" + base + "LOOP" + query + ")");

  // Nothing is expected to listen on this port; a failed connection gives the same text as the
  // time-out of SLOW.
  ServiceUrls nowhere = urls;
  nowhere.chart = "http://127.0.0.1:1";
  EXPECT_EQ(providers::fetch_quote(client, nowhere, "X", "X").error,
            "error sending request for url (http://127.0.0.1:1/v8/finance/chart/X" + query + ")");
}

}  // namespace
}  // namespace brisvale
