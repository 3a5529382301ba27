/*
 * Drives the market_fx and market_search commands against a fake server and checks both the JSON
 * answers and the exact request targets. Exchange rates are asked for in one request to the rate
 * service, and currencies it leaves without a usable rate are priced by single quote requests.
 * Search sends one request and filters the hits it gets back.
 */
#include <gmock/gmock.h>

#include "market_fixture.h"

namespace brisvale {
namespace {

// Wraps the given meta object in the nesting of a chart reply, so a case spells out only the price
// and time it cares about.
std::string quote_reply(const std::string& meta) {
  return R"({"chart":{"result":[{"meta":)" + meta + "}]}}";
}

// The service quotes foreign units per rupee, so USD becomes 1 / 0.0125 = 80. Zero, text and
// negative rates are unusable and lead to quotes: EUR has no time and gets an empty date, the time
// for GBP falls on 5 January 2024, and JPY has no price and is left out. INR is neither sent nor
// answered.
TEST_F(MarketTest, FxInvertsServiceRatesAndPricesTheRestByQuotes) {
  server.on("GET", "/latest", [](const FakeServer::Request&) {
    return Reply_::json(
        R"({"amount":1.0,"base":"INR","date":"2024-01-05","rates":{"USD":0.0125,"EUR":0,"GBP":"x","JPY":-1}})");
  });
  server.on("GET", "/v8/finance/chart/EURINR=X",
            Reply_::json(quote_reply(R"({"regularMarketPrice":90.5})")));
  server.on(
      "GET", "/v8/finance/chart/GBPINR=X",
      Reply_::json(quote_reply(R"({"regularMarketPrice":105,"regularMarketTime":1704448800})")));
  server.on("GET", "/v8/finance/chart/JPYINR=X", Reply_::json(quote_reply("{}")));
  Json answer = app.ok("market_fx", {{"currencies", {"USD", "INR", "EUR", "GBP", "JPY"}}});
  EXPECT_EQ(answer.dump(), R"([{"currency":"USD","rate":80.0,"date":"2024-01-05"},)"
                           R"({"currency":"EUR","rate":90.5,"date":""},)"
                           R"({"currency":"GBP","rate":105.0,"date":"2024-01-05"}])");
  const auto targets = server.targets();
  EXPECT_EQ(targets.front(), "/latest?from=INR&to=USD,EUR,GBP,JPY");
  // One request to the service plus one quote each for EUR, GBP and JPY; USD needs none.
  EXPECT_EQ(targets.size(), 4u);
}

TEST_F(MarketTest, FxSendsOnlyThreeLetterCodes) {
  // A code of three bytes that is not three letters would change the request's list.
  EXPECT_EQ(app.ok("market_fx", {{"currencies", {"INR", "US", "EURO", "A,B", "\xC3\xA9u", "a&b"}}}),
            Json::array());
  EXPECT_TRUE(server.requests().empty());

  server.on("GET", "/latest", Reply_::json(R"({"rates":{"usd":0.5}})"));
  // Repeated codes are kept both in the request and in the answer, where each gets its own entry.
  Json answer = app.ok("market_fx", {{"currencies", {"usd", "usd", "inr"}}});
  // Lower case goes as sent; a lower-case rupee is not the rupee and the quote finds nothing.
  EXPECT_EQ(answer.dump(),
            R"([{"currency":"usd","rate":2.0,"date":""},{"currency":"usd","rate":2.0,"date":""}])");
  EXPECT_EQ(server.targets().front(), "/latest?from=INR&to=usd,usd,inr");
  EXPECT_EQ(server.targets()[1], "/v8/finance/chart/inrINR%3DX?range=5d&interval=1d");
}

TEST_F(MarketTest, FxFallsBackToQuotesWhenTheServiceFails) {
  // Three ways to fail: an error status, valid JSON without rates, and a body that breaks off.
  // Each gets its own server, so no route carries over from the round before.
  for (auto reply : {Reply_::text("<html>down</html>", 503), Reply_::json(R"({"message":"x"})"),
                     Reply_{.body = "{}", .cut_short = true}}) {
    FakeServer fresh;
    fresh.on("GET", "/latest", reply);
    fresh.on("GET", "/v8/finance/chart/USDINR=X",
             Reply_::json(quote_reply(R"({"regularMarketPrice":83.2})")));
    testing::TestApp other(fake_urls(fresh));
    EXPECT_EQ(
        other.ok("market_fx", {{"currencies", {"USD", "USD"}}}).dump(),
        R"([{"currency":"USD","rate":83.2,"date":""},{"currency":"USD","rate":83.2,"date":""}])");
  }
  ServiceUrls unreachable = fake_urls(server);
  unreachable.fx = "http://127.0.0.1:1";
  server.on("GET", "/v8/finance/chart/USDINR=X",
            Reply_::json(quote_reply(R"({"regularMarketPrice":83.2})")));
  testing::TestApp other(unreachable);
  EXPECT_EQ(other.ok("market_fx", {{"currencies", {"USD"}}}).size(), 1u);
}

// ABC-RR.NS is reduced to ABC.NS, so the next entry is a duplicate and the first one's name wins.
// A null longname gives way to shortname, but an empty one is kept. A missing or non-text exchDisp
// gives way to exchange. An empty symbol counts as text, so it is kept once. The 404 status does
// not stop the hits from being read.
TEST_F(MarketTest, SearchKeepsFourKindsOnceEachInServiceOrder) {
  server.on("GET", "/v1/finance/search",
            Reply_::json(R"({"news":[1],"quotes":[
      {"quoteType":"EQUITY","symbol":"ABC-RR.NS","longname":"ABC Ltd","shortname":"ABC","exchDisp":"NSE","exchange":"NSI"},
      {"quoteType":"EQUITY","symbol":"ABC.NS","longname":"Other","exchange":"NSI"},
      {"quoteType":"ETF","symbol":"NIFTYBEES.NS","longname":null,"shortname":"Nifty BeES","exchange":"NSI"},
      {"quoteType":"MUTUALFUND","symbol":"0P0000XVAA.BO","longname":"","shortname":"Fund"},
      {"quoteType":"CRYPTOCURRENCY","symbol":"BTC-INR","exchDisp":5,"exchange":"CCC"},
      {"quoteType":"INDEX","symbol":"^NSEI"},
      {"quoteType":"equity","symbol":"low.NS"},
      {"quoteType":"EQUITY","symbol":null},
      {"quoteType":"EQUITY","symbol":7},
      {"quoteType":"EQUITY"},
      "not an object",
      {"quoteType":"EQUITY","symbol":""},
      {"quoteType":"ETF","symbol":""}]})",
                         404));
  EXPECT_EQ(app.ok("market_search", {{"query", "R&D Ltd"}}).dump(),
            R"([{"symbol":"ABC.NS","name":"ABC Ltd","exchange":"NSE","kind":"EQUITY"},)"
            R"({"symbol":"NIFTYBEES.NS","name":"Nifty BeES","exchange":"NSI","kind":"ETF"},)"
            R"({"symbol":"0P0000XVAA.BO","name":"","exchange":"","kind":"MUTUALFUND"},)"
            R"({"symbol":"BTC-INR","name":"","exchange":"CCC","kind":"CRYPTOCURRENCY"},)"
            R"({"symbol":"","name":"","exchange":"","kind":"EQUITY"}])");
  // Queries are form-encoded: a space becomes a plus and the tilde is escaped, while *-._ stay as
  // they are. An empty query is still sent.
  app.ok("market_search", {{"query", "\xC3\xA9*-._~"}});
  app.ok("market_search", {{"query", ""}});
  EXPECT_EQ(server.targets(),
            (std::vector<std::string>{
                "/v1/finance/search?q=R%26D+Ltd&quotesCount=12&newsCount=0&listsCount=0",
                "/v1/finance/search?q=%C3%A9*-._%7E&quotesCount=12&newsCount=0&listsCount=0",
                "/v1/finance/search?q=&quotesCount=12&newsCount=0&listsCount=0"}));
}

TEST_F(MarketTest, SearchReadsOddRepliesAsNoHits) {
  for (const char* body :
       {"{}", R"({"quotes":{}})", R"({"quotes":null})", R"({"quotes":[]})", "[]"}) {
    server.on("GET", "/v1/finance/search", Reply_::json(body, 500));
    EXPECT_EQ(app.ok("market_search", {{"query", "x"}}), Json::array()) << body;
  }
  // An empty body is not JSON at all, so it is an error, unlike the valid JSON of an unexpected
  // shape above.
  server.on("GET", "/v1/finance/search", Reply_::text(""));
  EXPECT_EQ(app.error("market_search", {{"query", "x"}}), "error decoding response body");
}

}  // namespace
}  // namespace brisvale
