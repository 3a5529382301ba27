#include <gtest/gtest.h>

#include "ledger/settings.h"
#include "ledger_support.h"

namespace brisvale {
namespace {

using testing::LedgerApp;

struct CounterCase {
  const char* write;
  int raises_by;  // how much backup_state.seq grows
};

// Which writes make a cloud backup due, in order on one ledger.
TEST(ChangeCounter, CountsTheFamilysDataNotMarketDataOrBookkeeping) {
  const CounterCase cases[] = {
      {"INSERT INTO members (id, name) VALUES (1, 'Asha')", 1},
      {"INSERT INTO members (id, name) VALUES (2, 'Ravi'), (3, 'Mira')", 2},
      {"UPDATE members SET name = name", 3},  // same values still count, once per row
      {"INSERT INTO instruments (id, kind, name) VALUES (1, 'mf', 'Fund')", 1},
      {"INSERT INTO transactions (instrument_id, member_id, date, type) VALUES "
       "(1, 2, '2024-01-01', 'buy'), (1, 2, '2024-02-01', 'buy'), (1, 2, '2024-03-01', 'buy')",
       3},
      {"INSERT INTO assets (id, member_id, type, name) VALUES (1, 3, 'real_estate', 'Flat')", 1},
      {"INSERT INTO documents (member_id, category, title, file_name, blob_id) VALUES "
       "(2, 'id', 'PAN', 'pan.pdf', 'b1')",
       1},
      {"INSERT INTO notes (kind, title) VALUES ('emergency', 'Sheet')", 1},
      {"INSERT INTO folios (folio, isin, member_id) VALUES ('F1', 'INE1', 1)", 1},
      {"INSERT INTO income (member_id, kind, name, amount, start) VALUES "
       "(1, 'rent', 'Flat', 1, '2024-01-01')",
       1},
      {"INSERT INTO sips (instrument_id, member_id, amount, day, start) VALUES "
       "(1, 1, 500, 5, '2024-01-05')",
       1},
      {"INSERT INTO property_entries (asset_id, date, kind, amount) VALUES "
       "(1, '2024-01-01', 'purchase', 1)",
       1},
      {"INSERT INTO property_values (asset_id, date, value) VALUES (1, '2024-01-01', 2)", 1},
      {"INSERT INTO imports (file_name) VALUES ('cas.pdf')", 1},
      // An INSERT OR REPLACE that displaces a row fires the insert trigger only.
      {"INSERT OR REPLACE INTO notes (id, kind, title) VALUES (1, 'emergency', 'New')", 1},
      {"INSERT OR IGNORE INTO members (id, name) VALUES (1, 'again')", 0},
      // Market data, snapshots and history never make a backup due.
      {"INSERT INTO prices (instrument_id, date, close) VALUES (1, '2024-01-01', 10)", 0},
      {"INSERT INTO fx_rates (currency, date, rate_to_inr) VALUES ('USD', '2024-01-01', 83)",
       0},
      {"INSERT INTO mf_schemes (code, name) VALUES ('100', 'Fund')", 0},
      {"INSERT INTO snapshots (date, assets, liabilities, invested) VALUES "
       "('2024-01-01', 1, 0, 1)",
       0},
      {"INSERT INTO history (key, date, value) VALUES ('i:1', '2024-01-31', 10)", 0},
      {"UPDATE backup_state SET backed_up_seq = backed_up_seq", 0},
      // Nor do the figures kept from the ledger, and their own count of its changes.
      {"INSERT INTO kept_figures (name, key, changes, value) VALUES ('overview', 'k', 1, '{}')",
       0},
      {"UPDATE ledger_changes SET n = n + 1", 0},
      // A member's delete cascades: itself, its 3 transactions; its document loses its owner.
      {"DELETE FROM members WHERE id = 2", 5},
      // An asset's delete takes its property ledger with it.
      {"DELETE FROM assets WHERE id = 1", 3},
  };
  LedgerApp app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write);
    const std::int64_t before = app.scalar("SELECT seq FROM backup_state").get<std::int64_t>();
    app.execute(c.write);
    EXPECT_EQ(app.scalar("SELECT seq FROM backup_state").get<std::int64_t>() - before,
              c.raises_by);
  }
}

struct SettingCase {
  const char* key;
  bool counts;
};

TEST(ChangeCounter, SettingsKeysThatDoNotCount) {
  const SettingCase cases[] = {
      {"family_name", true},
      {"prices_updated_at", false},
      {"prices_refresh_failed", false},
      {"history_updated_at", false},
      {"history_incomplete", false},
      {"gold_usd_oz", false},
      {"gold_usd_oz_prev", false},
      {"gold_date", false},
      {"amfi_synced_at", false},
      {"dividends_synced_at", false},
      {"nse_lists_checked_at", false},
      {"last_backup_at", false},
      {"last_drive_backup_at", false},
      {"market_indicators", false},
      {"gdrive_auto", false},
      {"gdrive_refresh_token", false},
      {"GDRIVE_Account", false},  // LIKE ignores ASCII case
      {"gdriveXy", false},        // `_` stands for any one character
      {"gdrive", true},
      {"drive_x", false},
      {"quote_scale_42", false},
      {"currency_warned_USD", false},
      {"currency_warned", true},
      {"Prices_Updated_At", true},  // the listed names match exactly
      {"gold_premium_pct", true},
  };
  LedgerApp app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const int step = c.counts ? 1 : 0;
    auto seq = [&] { return app.scalar("SELECT seq FROM backup_state").get<std::int64_t>(); };
    std::int64_t before = seq();
    app.execute("INSERT INTO settings (key, value) VALUES (?1, 'a')", Json::array({c.key}));
    EXPECT_EQ(seq() - before, step) << "insert";
    before = seq();
    app.execute("INSERT INTO settings (key, value) VALUES (?1, 'b') "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                Json::array({c.key}));
    EXPECT_EQ(seq() - before, step) << "upsert";
    before = seq();
    app.execute("DELETE FROM settings WHERE key = ?1", Json::array({c.key}));
    EXPECT_EQ(seq() - before, step) << "delete";
  }
}

TEST(ChangeCounter, ACountedChangeIsStampedAndOthersLeaveTheStamp) {
  LedgerApp app;
  EXPECT_EQ(app.scalar("SELECT changed_at FROM backup_state"), nullptr);
  app.execute("INSERT INTO members (name) VALUES ('Asha')");
  const Json stamped = app.scalar(
      "SELECT changed_at BETWEEN CAST(strftime('%s','now') AS INTEGER) - 5 AND "
      "CAST(strftime('%s','now') AS INTEGER) FROM backup_state");
  EXPECT_EQ(stamped, 1);
  app.execute("UPDATE backup_state SET changed_at = 7");
  app.execute("INSERT INTO prices (instrument_id, date, close) SELECT id, '2024-01-01', 1 "
              "FROM instruments");
  app.execute("INSERT INTO settings (key, value) VALUES ('prices_updated_at', 'now')");
  EXPECT_EQ(app.scalar("SELECT changed_at FROM backup_state"), 7);
}

// The native side's own settings writes never make a backup due.
TEST(ChangeCounter, NativeSettingsWritesDoNotCount) {
  LedgerApp app;
  const Json before = app.scalar("SELECT seq FROM backup_state");
  app.state->with_db([](ledger::Connection& db) {
    for (const char* key : {"gdrive_refresh_token", "gdrive_account", "last_drive_backup_at",
                            "last_backup_at"}) {
      ledger::set_setting(db, key, "x");
      ledger::set_setting(db, key, "");
    }
  });
  EXPECT_EQ(app.scalar("SELECT seq FROM backup_state"), before);
}

}  // namespace
}  // namespace brisvale
