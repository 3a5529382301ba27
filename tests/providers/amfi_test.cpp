/*
 * Follows the AMFI scheme list from raw text to the mf_schemes table. The parser cases turn text
 * into SchemeRecord values and compare them as JSON through show. The AmfiSync cases open a ledger
 * first, then either run the market_amfi_sync command against a fake server or hand records
 * straight to upsert_schemes, and read the table back with rows. Triggers placed on the shared
 * connection make single rows fail or log which columns were written.
 */
#include <gmock/gmock.h>

#include <set>

#include "ledger/ledger_support.h"
#include "core/statement.h"
#include "market_fixture.h"
#include "providers/market.h"

namespace brisvale {
namespace {

using providers::parse_amfi_navall;
using providers::SchemeRecord;

// Turns records into one JSON text, so that a whole list is compared at once and a mismatch prints
// readably. The order is code, name, both ISINs, NAV, date and category, with null for an empty
// optional; a NAV of 106 prints as 106.0 because it is a double.
std::string show(const std::vector<SchemeRecord>& records) {
  Json out = Json::array();
  auto opt = [](const auto& v) { return v ? Json(*v) : Json(nullptr); };
  for (const auto& r : records) {
    out.push_back({r.code, r.name, opt(r.isin_growth), opt(r.isin_reinv), opt(r.nav),
                   opt(r.nav_date), opt(r.category)});
  }
  return out.dump();
}

const std::string kHeader =
    "Scheme Code;ISIN Div Payout/ ISIN Growth;ISIN Div Reinvestment;Scheme Name;Net Asset "
    "Value;Date\n";

// A category holds until the next valid heading. The blank one sets it to "", and neither the
// heading with a semicolon nor the unclosed one changes that, as the last record shows. Lines
// whose code is not plain ASCII digits, or that have only five fields, are dropped. Scheme 119551
// appears twice because the parser does not merge duplicates.
TEST(AmfiList, ReadsSchemeLinesUnderTheirCategory) {
  const std::string text =
      kHeader +
      "\n"
      "Open Ended Schemes(Debt Scheme - Banking and PSU Fund)\n"
      "\n"
      "Aditya Birla Sun Life Mutual Fund\n"
      "\n"
      "119551;INF209KA12Z1;INF209KA13Z9;Aditya Birla Fund - Direct;105.4489;14-Dec-2024\n"
      "119552;inf209ka12z1;INF209KA13Z;Second;-;7-jan-2024\n"
      "  Open Ended Schemes(   )  \n"
      "119553;-;-;Third;1,234.5;29-Feb-2023\n"
      "Schemes;(Not a category)\n"
      "Close Ended Schemes(Unclosed\n"
      "11955A;-;-;Letter;1;14-Dec-2024\n"
      "119 54;-;-;Space;1;14-Dec-2024\n"
      "+119554;-;-;Sign;1;14-Dec-2024\n"
      "\xD9\xA1\xD9\xA2;-;-;Arabic digits;1;14-Dec-2024\n"
      "119555;-;-;Five fields;1\n"
      "119551;INF209KA12Z1;;Aditya Birla Fund - Direct;106;15-Dec-24";
  // Bad fields become null without costing the line. In 119552 the first ISIN is lower case, the
  // second has 11 characters instead of 12, and the NAV is a dash. In 119553 the NAV has a comma
  // and 29 February 2023 does not exist. A two-digit year is taken literally, so 15-Dec-24 gives
  // year 0024.
  EXPECT_EQ(
      show(parse_amfi_navall(text)),
      R"([["119551","Aditya Birla Fund - Direct","INF209KA12Z1","INF209KA13Z9",105.4489,"2024-12-14","Debt Scheme - Banking and PSU Fund"],)"
      R"(["119552","Second",null,null,null,"2024-01-07","Debt Scheme - Banking and PSU Fund"],)"
      R"(["119553","Third",null,null,null,null,""],)"
      R"(["119551","Aditya Birla Fund - Direct","INF209KA12Z1",null,106.0,"0024-12-15",""]])");
}

TEST(AmfiList, LineEndsAndByteOrderMark) {
  const std::string body = "100;-;-;A;1.5;01-Jan-2024\n200;-;-;B;2;02-Jan-2024\n";
  std::string crlf;
  // Both inputs are built from the same body, so the line ends are the only difference between the
  // two results.
  for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(show(parse_amfi_navall(kHeader + crlf)), show(parse_amfi_navall(kHeader + body)));
  EXPECT_EQ(parse_amfi_navall(body).size(), 2u);  // no header: the usual columns

  // A header behind a byte-order mark is no header, so the usual columns stay in force.
  const std::string moved =
      "\xEF\xBB\xBFScheme Code;ISIN Growth;ISIN Reinv;Net Asset Value;Scheme Name;Date\n"
      "100;-;-;Name;5;01-Jan-2024\n";
  // Had the moved header counted, "Name" would have been read as the NAV and 5 as the scheme name.
  EXPECT_EQ(show(parse_amfi_navall(moved)), R"([["100","Name",null,null,5.0,"2024-01-01",null]])");
}

// Header names match in any case and with spaces around them. Plan and Option are appended to the
// name, except when they are empty, a dash or already in it: 300 has DIRECT in its name and gains
// only IDCW. The header ending in "NAV Date" is not accepted, so 500 is still read with the Plan
// and Option columns. The one ending in "Date" is, and the extra field of 600 is ignored.
TEST(AmfiList, HeadersMoveColumnsForTheLinesAfterThem) {
  const std::string text =
      "100;-;-;Before;1;01-Jan-2024\n"
      "  SCHEME CODE ; isin growth ; isin reinv ; Plan ; Option ; NAV ; Scheme Name ; date \n"
      "200;-;-;Direct;Growth;2;X Fund;02-Jan-2024\n"
      "300;-;-;Direct;IDCW;3;Y Fund - DIRECT Plan;03-Jan-2024\n"
      "400;-;-;-;;4;Z Fund;04-Jan-2024\n"
      "Scheme Code;ISIN;ISIN;Scheme Name;Net Asset Value;NAV Date\n"
      "500;-;-;Regular;Growth;5;W Fund;05-Jan-2024\n"
      "Scheme Code;ISIN;ISIN;Scheme Name;Net Asset Value;Date\n"
      "600;-;-;Plain;6;06-Jan-2024;Extra\n";
  EXPECT_EQ(show(parse_amfi_navall(text)),
            R"([["100","Before",null,null,1.0,"2024-01-01",null],)"
            R"(["200","X Fund - Direct - Growth",null,null,2.0,"2024-01-02",null],)"
            R"(["300","Y Fund - DIRECT Plan - IDCW",null,null,3.0,"2024-01-03",null],)"
            R"(["400","Z Fund",null,null,4.0,"2024-01-04",null],)"
            R"(["500","W Fund - Regular - Growth",null,null,5.0,"2024-01-05",null],)"
            R"(["600","Plain",null,null,6.0,"2024-01-06",null]])");
}

class AmfiSync : public MarketTest {
 protected:
  void SetUp() override { ledger::open_ledger_db(*app.state, testing::random_key()); }

  // Sorting by code makes the expected JSON independent of the order of writing. The stored type
  // picks the JSON type, which keeps a null apart from an empty text and a real number apart from
  // a text.
  Json rows() {
    return app.state->with_db([](ledger::Connection& db) {
      Json out = Json::array();
      ledger::Statement stmt =
          ledger::prepare(db.get(),
                          "SELECT code,name,isin_growth,isin_reinv,nav,nav_date,category "
                          "FROM mf_schemes ORDER BY code");
      while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        Json row = Json::array();
        for (int i = 0; i < 7; ++i) {
          switch (sqlite3_column_type(stmt.get(), i)) {
            case SQLITE_NULL:
              row.push_back(nullptr);
              break;
            case SQLITE_FLOAT:
              row.push_back(sqlite3_column_double(stmt.get(), i));
              break;
            default:
              row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i)));
          }
        }
        out.push_back(row);
      }
      return out;
    });
  }
  void exec(const std::string& sql) {
    app.state->with_db([&](ledger::Connection& db) { ledger::exec(db.get(), sql.c_str()); });
  }
  // Reads the counter in backup_state, so a test can tell whether a write was counted as a change
  // to back up.
  std::int64_t seq() {
    return app.state->with_db([](ledger::Connection& db) {
      ledger::Statement stmt =
          ledger::prepare(db.get(), "SELECT seq FROM backup_state WHERE id = 1");
      sqlite3_step(stmt.get());
      return sqlite3_column_int64(stmt.get(), 0);
    });
  }
};

// Scheme 1 loses its old ISINs, NAV and date because its new line has none, while scheme 9, absent
// from the list, keeps its row. Any host reply that is not a success, here a 404, moves on to the
// next host.
TEST_F(AmfiSync, UpsertsEveryLineInOneGoFromTheFirstHostThatAnswers) {
  exec(
      "INSERT INTO mf_schemes VALUES('1','Old','INF000000001','INF000000002',9,'2020-01-01','Old "
      "cat'),"
      "('9','Vanished','INF000000009',NULL,9,'2020-01-01',NULL)");
  const std::int64_t before = seq();
  server.on("GET", "/portal/spages/NAVAll.txt", Reply_::text("<html>gone</html>", 404));
  server.on("GET", "/www/spages/NAVAll.txt",
            Reply_::text(kHeader + "Open Ended Schemes(Equity Scheme - Large Cap Fund)\r\n"
                                   "1;-;-;Renamed;-;bad\r\n"
                                   "2;INF000000003;-;Two;10;01-Jan-2024\r\n"
                                   "2;INF000000003;-;Bad \xFF byte;11;02-Jan-2024\r\n"));
  // The answer counts parsed lines, not distinct schemes: code 2 is listed twice, so three lines
  // end as two rows.
  EXPECT_EQ(app.ok("market_amfi_sync"), 3);
  // The invalid byte FF is stored as the replacement character U+FFFD. Its three bytes stand in an
  // ordinary literal between the raw ones, since raw strings do not process escapes.
  EXPECT_EQ(rows().dump(),
            R"([["1","Renamed",null,null,null,null,"Equity Scheme - Large Cap Fund"],)"
            R"(["2","Bad )"
            "\xEF\xBF\xBD"
            R"( byte","INF000000003",null,11.0,"2024-01-02","Equity Scheme - Large Cap Fund"],)"
            R"(["9","Vanished","INF000000009",null,9.0,"2020-01-01",null]])");
  EXPECT_EQ(seq(), before);  // the scheme list is no change of the family's data
  EXPECT_EQ(server.targets(),
            (std::vector<std::string>{"/portal/spages/NAVAll.txt", "/www/spages/NAVAll.txt"}));

  // The stored name of a scheme is its text, whatever it says.
  server.on("GET", "/portal/spages/NAVAll.txt",
            Reply_::text("3;-;-;x', NULL) -- DROP TABLE mf_schemes;1;01-Jan-2024\n"));
  EXPECT_EQ(app.ok("market_amfi_sync"), 1);
  // The table now holds 1, 2, 3 and 9 in that order, so index 2 is the new scheme.
  EXPECT_EQ(rows()[2][1], "x', NULL) -- DROP TABLE mf_schemes");
}

TEST_F(AmfiSync, FailuresNameTheLastHost) {
  server.on("GET", "/portal/spages/NAVAll.txt", Reply_::text("", 503));
  server.on("GET", "/www/spages/NAVAll.txt", Reply_::text("", 503));
  EXPECT_EQ(app.error("market_amfi_sync"),
            "Couldn't reach AMFI: AMFI returned 503 Service Unavailable");

  // Only the second host is out of reach here; the first still answers 503, so the message shows
  // that the last failure is the one reported.
  ServiceUrls unreachable = fake_urls(server);
  unreachable.amfi_www = "http://127.0.0.1:1";
  testing::TestApp other(unreachable);
  EXPECT_EQ(other.error("market_amfi_sync"),
            "Couldn't reach AMFI: error sending request for url "
            "(http://127.0.0.1:1/spages/NAVAll.txt)");

  // The first host answers with a code that has no phrase, the second never answers.
  server.on("GET", "/portal/spages/NAVAll.txt", Reply_{.status = 599});
  server.on("GET", "/www/spages/NAVAll.txt", Reply_{.never_answer = true});
  try {
    // Calling amfi_sync directly lets the test pass a client with a 300 ms limit, so the host that
    // never answers fails quickly.
    providers::amfi_sync(*app.state, HttpClient(std::chrono::milliseconds(300)), app.urls);
    ADD_FAILURE() << "no failure";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()), "Couldn't reach AMFI: error sending request for url (" +
                                         server.url() + "/www/spages/NAVAll.txt)");
  }
  server.on("GET", "/www/spages/NAVAll.txt", Reply_{.status = 599});
  EXPECT_EQ(app.error("market_amfi_sync"),
            "Couldn't reach AMFI: AMFI returned 599 <unknown status code>");
}

// A successful reply ends the search for a host even when it holds no schemes. The error is raised
// without asking the second host, which the loop over targets confirms.
TEST_F(AmfiSync, ATextWithoutSchemesLeavesTheTableAlone) {
  exec("INSERT INTO mf_schemes(code,name) VALUES('1','Kept')");
  for (const char* body : {"<html><body>Maintenance</body></html>", ""}) {
    server.on("GET", "/portal/spages/NAVAll.txt", Reply_::text(body));
    EXPECT_EQ(app.error("market_amfi_sync"),
              "AMFI file had no schemes; the format may have changed");
  }
  EXPECT_EQ(rows().size(), 1u);
  for (const auto& target : server.targets()) EXPECT_EQ(target, "/portal/spages/NAVAll.txt");
}

TEST_F(AmfiSync, AFailedRowRollsTheWholeListBack) {
  exec("INSERT INTO mf_schemes(code,name) VALUES('1','Kept')");
  // Schemes 1 and 2 are handled before 3 is refused, so the unchanged table proves that their
  // writes were undone as well.
  exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON mf_schemes WHEN NEW.code = '3' "
      "BEGIN SELECT RAISE(ABORT, 'scheme 3 refused'); END");
  server.on("GET", "/portal/spages/NAVAll.txt",
            Reply_::text(
                "1;-;-;New;1;01-Jan-2024\n2;-;-;Two;1;01-Jan-2024\n3;-;-;Three;1;01-Jan-2024\n"));
  EXPECT_EQ(app.error("market_amfi_sync"), "scheme 3 refused");
  EXPECT_EQ(rows().dump(), R"([["1","Kept",null,null,null,null,null]])");
}

// A re-sync ends with the rows a plain overwrite would give, and writes only the rows (and
// the columns) that changed.
TEST_F(AmfiSync, AReSyncWritesOnlyWhatChanged) {
  exec(
      "INSERT INTO mf_schemes VALUES"
      "('1','Same','INF1',NULL,10.5,'2024-01-01','Equity'),"
      "('2','Nav moves','INF2',NULL,20,'2024-01-01','Equity'),"
      "('3','Old name','INF3',NULL,30,'2024-01-01','Equity'),"
      "('4','Isin moves','INF4',NULL,40,'2024-01-01','Equity'),"
      "('5','Nav gone','INF5',NULL,50,'2024-01-01','Equity'),"
      "('6','Category moves','INF6',NULL,60,'2024-01-01','Equity')");
  // An UPDATE OF trigger fires when the statement names one of its columns, even if the value
  // stays the same. The log therefore shows which columns were set, 0 for NAV and date and 1 for
  // the describing ones, not which values differ.
  exec(
      "CREATE TEMP TABLE writes(code TEXT, description INTEGER);"
      "CREATE TEMP TRIGGER nav_writes AFTER UPDATE OF nav, nav_date ON mf_schemes BEGIN "
      "INSERT INTO writes VALUES(NEW.code, 0); END;"
      // Fires when the statement sets a description column, changed or not: index entries move.
      "CREATE TEMP TRIGGER description_writes "
      "AFTER UPDATE OF name, isin_growth, isin_reinv, category ON mf_schemes BEGIN "
      "INSERT INTO writes VALUES(NEW.code, 1); END");
  // These records skip the parser, so short ISINs such as INF1 are fine here. Scheme 5 goes from a
  // NAV of 50 to none, which has to count as a change; scheme 4 changes both its ISIN and its NAV.
  std::vector<providers::SchemeRecord> records = {
      {"1", "Same", "INF1", std::nullopt, 10.5, "2024-01-01", "Equity"},
      {"2", "Nav moves", "INF2", std::nullopt, 21.25, "2024-01-02", "Equity"},
      {"3", "New name", "INF3", std::nullopt, 30, "2024-01-01", "Equity"},
      {"4", "Isin moves", "INF44", std::nullopt, 41, "2024-01-02", "Equity"},
      {"5", "Nav gone", "INF5", std::nullopt, std::nullopt, std::nullopt, "Equity"},
      {"6", "Category moves", "INF6", std::nullopt, 60, "2024-01-01", "Debt"},
      {"7", "Brand new", "INF7", "INF7R", 7, "2024-01-02", "Debt"},
      {"2", "Nav moves", "INF2", std::nullopt, 22, "2024-01-03", "Equity"},  // later line wins
  };
  app.state->with_db([&](ledger::Connection& db) { providers::upsert_schemes(db, records); });
  EXPECT_EQ(rows().dump(),
            R"([["1","Same","INF1",null,10.5,"2024-01-01","Equity"],)"
            R"(["2","Nav moves","INF2",null,22.0,"2024-01-03","Equity"],)"
            R"(["3","New name","INF3",null,30.0,"2024-01-01","Equity"],)"
            R"(["4","Isin moves","INF44",null,41.0,"2024-01-02","Equity"],)"
            R"(["5","Nav gone","INF5",null,null,null,"Equity"],)"
            R"(["6","Category moves","INF6",null,60.0,"2024-01-01","Debt"],)"
            R"(["7","Brand new","INF7","INF7R",7.0,"2024-01-02","Debt"]])");
  const Json writes = app.state->with_db([](ledger::Connection& db) {
    Json out = Json::array();
    ledger::Statement stmt =
        ledger::prepare(db.get(), "SELECT code, description FROM writes ORDER BY rowid");
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
      out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)),
                     sqlite3_column_int(stmt.get(), 1)});
    }
    return out;
  });
  // Scheme 1 is not written, 2 and 5 only in their NAV columns; 7 is inserted.
  std::set<std::string> nav_only, described;
  for (const auto& w : writes) (w[1] == 1 ? described : nav_only).insert(w[0].get<std::string>());
  // A statement that sets both groups of columns logs its code twice. Removing the described codes
  // leaves the schemes where nothing but NAV columns were written.
  for (const auto& code : described) nav_only.erase(code);
  EXPECT_EQ(nav_only, (std::set<std::string>{"2", "5"}));
  EXPECT_EQ(described, (std::set<std::string>{"3", "4", "6"}));
}

// A list in another order than the table's, with a new scheme between known ones, still
// meets each scheme's own row.
TEST_F(AmfiSync, AListInAnyOrderMeetsEachSchemesOwnRow) {
  exec(
      "INSERT INTO mf_schemes VALUES"
      "('1','One','INF1',NULL,1,'2024-01-01','Equity'),"
      "('2','Two','INF2',NULL,2,'2024-01-01','Equity'),"
      "('3','Three','INF3',NULL,3,'2024-01-01','Equity'),"
      "('4','Four','INF4',NULL,4,'2024-01-01','Equity')");
  // The list runs 3, 4, 9, 1, 2 against a table holding 1 to 4. Scheme 2 changes only its name, so
  // a row matched by position instead of code would show up as a wrong name or NAV.
  const std::vector<providers::SchemeRecord> records = {
      {"3", "Three", "INF3", std::nullopt, 3.5, "2024-01-02", "Equity"},
      {"4", "Four", "INF4", std::nullopt, 4.5, "2024-01-02", "Equity"},
      {"9", "Nine", "INF9", std::nullopt, 9, "2024-01-02", "Debt"},
      {"1", "One", "INF1", std::nullopt, 1.5, "2024-01-02", "Equity"},
      {"2", "Renamed", "INF2", std::nullopt, 2, "2024-01-01", "Equity"},
  };
  app.state->with_db([&](ledger::Connection& db) { providers::upsert_schemes(db, records); });
  EXPECT_EQ(rows().dump(),
            R"([["1","One","INF1",null,1.5,"2024-01-02","Equity"],)"
            R"(["2","Renamed","INF2",null,2.0,"2024-01-01","Equity"],)"
            R"(["3","Three","INF3",null,3.5,"2024-01-02","Equity"],)"
            R"(["4","Four","INF4",null,4.5,"2024-01-02","Equity"],)"
            R"(["9","Nine","INF9",null,9.0,"2024-01-02","Debt"]])");
}

// A scheme new to the table and listed more than once is inserted once and ends as its last
// line says, whatever the lines between said.
TEST_F(AmfiSync, ASchemeListedTwiceKeepsItsLastLine) {
  // The third line renames the scheme and the fourth takes the old name back with the same NAV and
  // date. Comparing the fourth with anything but the state left by the third could skip it and
  // leave "Renamed" behind.
  const std::vector<providers::SchemeRecord> records = {
      {"8", "New", "INF8", std::nullopt, 8, "2024-01-01", "Debt"},
      {"8", "New", "INF8", std::nullopt, 8.5, "2024-01-02", "Debt"},
      {"8", "Renamed", "INF8", std::nullopt, 9, "2024-01-03", "Debt"},
      {"8", "New", "INF8", std::nullopt, 9, "2024-01-03", "Debt"},
  };
  app.state->with_db([&](ledger::Connection& db) { providers::upsert_schemes(db, records); });
  EXPECT_EQ(rows().dump(), R"([["8","New","INF8",null,9.0,"2024-01-03","Debt"]])");
}

// The sync widens the connection's page cache while it runs; the connection keeps its own
// size afterwards, whether the sync was stored or refused.
TEST_F(AmfiSync, TheConnectionKeepsItsCacheSizeAfterASync) {
  const std::vector<providers::SchemeRecord> records = {
      {"8", "New", "INF8", std::nullopt, 8, "2024-01-01", "Debt"}};
  auto cache_size = [&] {
    return app.state->with_db([](ledger::Connection& db) {
      ledger::Statement stmt = ledger::prepare(db.get(), "PRAGMA cache_size");
      sqlite3_step(stmt.get());
      return sqlite3_column_int64(stmt.get(), 0);
    });
  };
  // The order matters: the first round inserts scheme 8, and the second needs that row so that its
  // write becomes an update and meets the trigger.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "stored");
    exec("PRAGMA cache_size = 7");
    if (refused) {
      exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON mf_schemes BEGIN "
           "SELECT RAISE(ABORT, 'refused'); END");
    }
    app.state->with_db([&](ledger::Connection& db) {
      if (refused) {
        // The exception is caught inside the with_db callback, so it does not leave through
        // with_db itself.
        EXPECT_THROW(providers::upsert_schemes(db, {{"8", "Renamed", "INF8", std::nullopt, 9,
                                                     "2024-01-02", "Debt"}}),
                     CommandError);
      } else {
        providers::upsert_schemes(db, records);
      }
    });
    EXPECT_EQ(cache_size(), 7);
  }
  EXPECT_EQ(rows().dump(), R"([["8","New","INF8",null,8.0,"2024-01-01","Debt"]])");
}

// This case uses MarketTest directly, so no ledger is open. The single request counted shows that
// the list was fetched before the locked state was noticed.
TEST_F(MarketTest, AmfiSyncDownloadsBeforeItNeedsTheLedger) {
  server.on("GET", "/portal/spages/NAVAll.txt", Reply_::text("1;-;-;A;1;01-Jan-2024\n"));
  EXPECT_EQ(app.error("market_amfi_sync"), "locked");
  EXPECT_EQ(server.requests().size(), 1u);
  app.state->db.poison();
  EXPECT_EQ(app.error("market_amfi_sync"), "state poisoned");
}

}  // namespace
}  // namespace brisvale
