/*
 * Checks how the exchange's CSV files become JSON answers, from single lines up to whole commands.
 * The Csv tests call the line splitter and the header lookup directly, while the MarketTest ones
 * put a file body on the fake server, run a command and compare the dumped answer or the error
 * text. A route registered again for the same path has to replace the earlier one, because the
 * failure test serves a new reply per case.
 */
#include <gmock/gmock.h>

#include "market_fixture.h"
#include "providers/market.h"

namespace brisvale {
namespace {

using providers::split_csv_line;

TEST(Csv, SplitsCellsAsTheExchangeWritesThem) {
  // Quotes only switch comma splitting off and on and are then dropped, so doubled quotes vanish
  // too. Trimming reaches inside quotes and covers Unicode blanks and the carriage return. The
  // last literal is split because b is a hex digit and would be drawn into the \x80 escape.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {""}},
      {"a,b,", {"a", "b", ""}},
      {R"("Tata, Sons",TCS)", {"Tata, Sons", "TCS"}},
      {R"("say ""hi""",x)", {"say hi", "x"}},
      {R"(  a  , " b " ,c)", {"a", "b", "c"}},
      {R"(x"y,z"w,v)", {"xy,zw", "v"}},
      {R"("open, never closed,x)", {"open, never closed,x"}},
      {"a\xC2\xA0,\xE3\x80\x80"
       "b\r",
       {"a", "b"}},
  };
  for (const auto& [line, cells] : cases) EXPECT_EQ(split_csv_line(line), cells) << line;
}

TEST(Csv, FindsColumnsByUpperCasedHeaderNames) {
  const std::vector<std::string> names = {"SYMBOL", "NAME OF COMPANY", "ISIN NUMBER",
                                          "DATE OF LISTING"};
  using Columns = std::optional<providers::CsvColumns>;
  // Indexes come back in the order of the names, not of the header: SYMBOL is 2, the date column
  // 1. The second SYMBOL at index 5 loses to the first.
  EXPECT_EQ(providers::find_csv_columns(
                "Series, date of listing ,Symbol,Name of Company,ISIN NUMBER,SYMBOL", names),
            Columns({2, 3, 4, 1}));
  // U+017F upper-cases to S and U+0131 to I, so an ASCII-only conversion would miss these three
  // columns.
  EXPECT_EQ(providers::find_csv_columns(
                "\u017Fymbol,NAME OF COMPANY,I\u017FIN NUMBER,DATE OF L\u0131STING", names),
            Columns({0, 1, 2, 3}));  // letters whose upper case is plain ASCII
  EXPECT_EQ(
      providers::find_csv_columns("SYMBOL,NAME  OF COMPANY,ISIN NUMBER,DATE OF LISTING", names),
      std::nullopt);  // two blanks inside a cell
  EXPECT_EQ(providers::find_csv_columns(
                "\xEF\xBB\xBFSYMBOL,NAME OF COMPANY,ISIN NUMBER,DATE OF LISTING", names),
            std::nullopt);  // a byte-order mark belongs to the first cell
}

const char* kEquityHeader =
    "SYMBOL,NAME OF COMPANY, SERIES, DATE OF LISTING, PAID UP VALUE, "
    "MARKET LOT, ISIN NUMBER, FACE VALUE\r\n";

TEST_F(MarketTest, EquityListReadsListingsInFileOrder) {
  // The blank line before the header is skipped. LOW is dropped for its lower-case ISIN, SHORT for
  // one of 11 characters, and so are the rows without a symbol or cut off before the ISIN column.
  // An empty name, an unreadable date and an exact duplicate are kept.
  server.on("GET", "/content/equities/EQUITY_L.csv",
            Reply_::text(std::string("\r\n") + kEquityHeader +
                         "20MICRONS,20 Microns Limited,EQ,06-OCT-2008,5,1,INE144J01027,5\r\n"
                         "\r\n"
                         "ABC,\"Abc, Ltd\",EQ,2008-10-08,5,1,\" INE000000001 \",5\r\n"
                         "LOW,Low,EQ,06-Oct-2008,5,1,ine000000002,5\r\n"
                         "SHORT,Short,EQ,06-Oct-2008,5,1,INE00000003,5\r\n"
                         ",Empty symbol,EQ,06-Oct-2008,5,1,INE000000004,5\r\n"
                         "NONAME,,EQ,,5,1,INE000000005,5\r\n"
                         "CUT,Cut,EQ\r\n"
                         "ABC,\"Abc, Ltd\",EQ,2008-10-08,5,1,\" INE000000001 \",5\r\n"
                         "BAD,Bad \xFF,EQ,31-Feb-2020,5,1,INE000000006,5"));
  // A date that is not a real day written like 06-Oct-2008 gives null, as with 2008-10-08 and
  // 31-Feb-2020. The byte FF comes out as U+FFFD.
  EXPECT_EQ(
      app.ok("nse_equities").dump(),
      R"([{"symbol":"20MICRONS","name":"20 Microns Limited","isin":"INE144J01027","listed":"2008-10-06"},)"
      R"({"symbol":"ABC","name":"Abc, Ltd","isin":"INE000000001","listed":null},)"
      R"({"symbol":"NONAME","name":"","isin":"INE000000005","listed":null},)"
      R"({"symbol":"ABC","name":"Abc, Ltd","isin":"INE000000001","listed":null},)"
      R"({"symbol":"BAD","name":"Bad )"
      "\xEF\xBF\xBD"
      R"(","isin":"INE000000006","listed":null}])");
}

TEST_F(MarketTest, SymbolChangesKeepRealChangesOnly) {
  // Codes are compared with their case, so Case to CASE is a change while SAME to SAME is not. A
  // row needs both codes; an empty name or a missing date is tolerated.
  server.on("GET", "/content/equities/symbolchange.csv",
            Reply_::text("Name of the Company,Old Symbol,New Symbol,Effective Date\n"
                         "Alpha Ltd,ALPHA,ALPHANEW,14-Dec-2024\n"
                         "Same Ltd,SAME,SAME,14-Dec-2024\n"
                         "Case Ltd,Case,CASE,14-dec-2024\n"
                         "Empty Ltd,,NEW,14-Dec-2024\n"
                         ",OLD,NEWER\n"
                         "Short Ltd,OLDONLY\n"));
  EXPECT_EQ(app.ok("nse_symbol_changes").dump(),
            R"([{"name":"Alpha Ltd","old":"ALPHA","new":"ALPHANEW","date":"2024-12-14"},)"
            R"({"name":"Case Ltd","old":"Case","new":"CASE","date":"2024-12-14"},)"
            R"({"name":"","old":"OLD","new":"NEWER","date":null}])");
}

TEST_F(MarketTest, ExchangeListsFailWithTheirOwnTexts) {
  struct Case {
    const char* name;
    Reply_ reply;
    const char* equities;
    const char* changes;
  };
  // One body serves both commands, which is why some headers carry the columns of both lists. A
  // missing date column fails the whole file although a single missing date does not, and a header
  // without rows is an error, not an empty list.
  const std::vector<Case> cases = {
      {"404", Reply_::text("", 404), "NSE EQUITY_L.csv: HTTP 404 Not Found",
       "NSE symbolchange.csv: HTTP 404 Not Found"},
      {"no phrase", Reply_::text("", 599), "NSE EQUITY_L.csv: HTTP 599 <unknown status code>",
       "NSE symbolchange.csv: HTTP 599 <unknown status code>"},
      {"an HTML page with 200", Reply_::text("<html><body>Access Denied</body></html>"),
       "NSE equity list: nothing could be read", "NSE code changes: nothing could be read"},
      {"a title above the header",
       Reply_::text(
           "Securities available for trading\nSYMBOL,NAME OF COMPANY,ISIN NUMBER,DATE OF LISTING\n"
           "A,A,INE000000001,01-Jan-2020\n"),
       "NSE equity list: nothing could be read", "NSE code changes: nothing could be read"},
      {"header without the date column",
       Reply_::text("SYMBOL,NAME OF COMPANY,ISIN NUMBER,NAME OF THE COMPANY,OLD SYMBOL,NEW SYMBOL\n"
                    "A,A,INE000000001,A,B,C\n"),
       "NSE equity list: nothing could be read", "NSE code changes: nothing could be read"},
      {"only the header",
       Reply_::text("SYMBOL,NAME OF COMPANY,ISIN NUMBER,DATE OF LISTING,NAME OF THE COMPANY,"
                    "OLD SYMBOL,NEW SYMBOL,EFFECTIVE DATE\n"),
       "NSE equity list: nothing could be read", "NSE code changes: nothing could be read"},
  };
  for (const auto& c : cases) {
    server.on("GET", "/content/equities/EQUITY_L.csv", c.reply);
    server.on("GET", "/content/equities/symbolchange.csv", c.reply);
    EXPECT_EQ(app.error("nse_equities"), c.equities) << c.name;
    EXPECT_EQ(app.error("nse_symbol_changes"), c.changes) << c.name;
  }
  // Status 299 still counts as success.
  server.on(
      "GET", "/content/equities/EQUITY_L.csv",
      Reply_::text(std::string(kEquityHeader) + "A,A,EQ,01-Jan-2020,5,1,INE000000001,5\n", 299));
  EXPECT_EQ(app.ok("nse_equities").size(), 1u);

  // A limit of 300 ms keeps the wait short. ADD_FAILURE records a missing exception without
  // throwing, and an exception of another type would escape the handler and fail the test.
  const HttpClient quick(std::chrono::milliseconds(300));
  server.on("GET", "/content/equities/EQUITY_L.csv", Reply_{.never_answer = true});
  try {
    providers::nse_list(quick, app.urls, false);
    ADD_FAILURE() << "no time-out";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()),
              "error sending request for url (" + server.url() + "/content/equities/EQUITY_L.csv)");
  }
}

}  // namespace
}  // namespace brisvale
