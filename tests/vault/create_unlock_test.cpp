#include <gtest/gtest.h>

#include <regex>

#include "crypto/hex.h"
#include "vault/key_file.h"
#include "vault/new_ledger_kdf.h"
#include "ledger/open_ledger_db.h"
#include "vault_support.h"

namespace brisvale {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(VaultCreate, OpensANewLedgerAndShowsTheRecoveryKeyOnce) {
  TestApp app;
  EXPECT_FALSE(exists(app));
  const std::string key = create_ledger(app);
  EXPECT_TRUE(std::regex_match(key, std::regex("([0-9A-F]{4}-){7}[0-9A-F]{4}"))) << key;
  EXPECT_TRUE(exists(app));
  EXPECT_TRUE(unlocked(app));

  const Json meta = key_file(app);
  EXPECT_EQ(meta["version"], 1);
  EXPECT_EQ(meta["pw_salt"].get<std::string>().size(), 32u);
  EXPECT_EQ(meta["pw_wrapped"].get<std::string>().size(), 144u);
  EXPECT_EQ(meta["rc_wrapped"].get<std::string>().size(), 144u);
  EXPECT_TRUE(std::regex_match(
      meta["created_at"].get<std::string>(),
      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")));
  EXPECT_NE(read_text(app.data_dir / "brisvale.json").find(key.substr(0, 4)), 0u);
  EXPECT_FALSE(fs::exists(app.data_dir / "brisvale.json.tmp"));

  TestApp other;
  EXPECT_NE(create_ledger(other), key);
}

TEST(VaultCreate, UsesTheRealCostsAndTheyOpenAgain) {
  vault::override_new_ledger_kdf_for_tests(std::nullopt);
  TestApp app;
  create_ledger(app);
  const Json kdf = key_file(app)["kdf"];
  EXPECT_EQ(kdf, Json({{"m_cost", 65536}, {"t_cost", 3}, {"p_cost", 1}}));
  app.ok("vault_lock");
  EXPECT_EQ(app.error("vault_unlock", {{"password", "not the password"}}), "Wrong password");
  app.ok("vault_unlock", {{"password", kPassword}});
  EXPECT_TRUE(unlocked(app));
  vault::override_new_ledger_kdf_for_tests(crypto::KdfParams{64, 1, 1});
}

TEST(VaultCreate, RefusesWhenALedgerExistsWhateverThePassword) {
  TestApp app;
  create_ledger(app);
  const std::string before = read_text(app.data_dir / "brisvale.json");
  for (const std::string pw : {"short", "another long password"}) {
    EXPECT_EQ(app.error("vault_create", {{"password", pw}}),
              "A ledger already exists on this device");
  }
  EXPECT_EQ(read_text(app.data_dir / "brisvale.json"), before);
}

TEST(VaultCreate, CountsPasswordCharactersAsCodePoints) {
  struct Case {
    std::string password;
    bool accepted;
  };
  const Case cases[] = {
      {"1234567", false},
      {"12345678", true},
      {"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", true},
      {"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", false},
      {"", false},
  };
  for (const auto& c : cases) {
    TestApp app;
    auto r = app.call("vault_create", {{"password", c.password}});
    EXPECT_EQ(r.ok, c.accepted) << r.value;
    if (!c.accepted) {
      EXPECT_EQ(r.value, "Use at least 8 characters");
      EXPECT_FALSE(fs::exists(app.data_dir / "brisvale.json"));
    }
  }
}

// A lone key file, database or journal belongs to a ledger no new key opens: it goes aside intact.
TEST(VaultCreate, SetsAsideALoneKeyFileOrDatabaseInsteadOfOverwritingIt) {
  for (const auto& strays : {std::vector<std::string>{"brisvale.json"},
                             {"brisvale.db"},
                             {"brisvale.db", "brisvale.db-journal"},
                             {"brisvale.db-journal"}}) {
    TestApp app;
    for (const auto& name : strays) write_text(app.data_dir / name, "old " + name);
    create_ledger(app);
    ASSERT_TRUE(fs::exists(app.data_dir / "backups"));
    const auto folder = fs::directory_iterator(app.data_dir / "backups")->path();
    EXPECT_TRUE(is_set_aside_name(folder, "locked-ledger")) << folder;
    for (const auto& name : strays) EXPECT_EQ(read_text(folder / name), "old " + name);
    EXPECT_NE(read_text(app.data_dir / "brisvale.json").substr(0, 4), "old ");
    EXPECT_TRUE(unlocked(app));
  }
}

TEST(VaultCreate, RemovesWhatItWroteWhenTheLedgerCannotOpen) {
  TestApp app;
  app.state->db.poison();
  EXPECT_EQ(app.error("vault_create", {{"password", kPassword}}), "state poisoned");
  for (const char* name : {"brisvale.json", "brisvale.json.tmp", "brisvale.db"}) {
    EXPECT_FALSE(fs::exists(app.data_dir / name)) << name;
  }
}

TEST(VaultUnlock, AnswersItsFailuresAndOpensWithThePassword) {
  TestApp app;
  EXPECT_EQ(app.error("vault_unlock", {{"password", kPassword}}), "No ledger found");
  create_ledger(app);
  app.ok("vault_lock");
  for (const std::string wrong : {"", "correct horsE", "x"}) {
    EXPECT_EQ(app.error("vault_unlock", {{"password", wrong}}), "Wrong password");
    EXPECT_FALSE(unlocked(app));
  }
  EXPECT_TRUE(app.ok("vault_unlock", {{"password", kPassword}}).is_null());
  EXPECT_TRUE(unlocked(app));
}

TEST(VaultUnlock, ADamagedKeyFileAnswersClearly) {
  TestApp app;
  create_ledger(app);
  app.ok("vault_lock");
  const std::string good = read_text(app.data_dir / "brisvale.json");
  Json meta = Json::parse(good);

  struct Case {
    std::string name, text, answer;
  };
  auto with = [&](const char* key, Json value) {
    Json m = meta;
    m["kdf"].contains(key) ? m["kdf"][key] = value : m[key] = value;
    return m.dump(2);
  };
  std::string flipped = meta["pw_wrapped"];
  flipped[100] = flipped[100] == '0' ? '1' : '0';
  const Case cases[] = {
      {"sealed key changed", with("pw_wrapped", flipped), "Wrong password"},
      {"not hex", with("pw_salt", "zz"), "Wrong password"},
      {"memory below Argon2's floor", with("m_cost", 4), "Wrong password"},
      {"memory above the cap", with("m_cost", 4u << 20), "Wrong password"},
      {"passes above the cap", with("t_cost", 1000000), "Wrong password"},
      {"cut short", "{\n  \"version\": 1,",
       "syntax error while parsing object key - unexpected end of input; expected string "
       "literal at line 2 column 16"},
      {"not UTF-8", "{\xff\xfe}", "No ledger found"},
  };
  for (const auto& c : cases) {
    write_text(app.data_dir / "brisvale.json", c.text);
    const std::string answer = app.error("vault_unlock", {{"password", kPassword}});
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.name << ": " << answer;
    EXPECT_FALSE(unlocked(app)) << c.name;
  }
}

TEST(VaultUnlock, TheSameEncryptedLedgerComesBackAfterLockUnlockAndRecovery) {
  TestApp app;
  const std::string recovery = create_ledger(app);
  app.ok("db_execute", {{"sql", "INSERT INTO settings(key, value) VALUES('theme', 'dark')"},
                        {"params", Json::array()}});
  app.ok("vault_lock");
  EXPECT_NE(read_text(app.data_dir / "brisvale.db").substr(0, 16),
            std::string("SQLite format 3\0", 16));
  EXPECT_EQ(app.error("db_query", {{"sql", "SELECT 1"}, {"params", Json::array()}}), "locked");

  const Json query = {{"sql", "SELECT value FROM settings WHERE key = 'theme'"},
                      {"params", Json::array()}};
  app.ok("vault_unlock", {{"password", kPassword}});
  EXPECT_EQ(app.ok("db_query", query), Json::parse(R"([{"value": "dark"}])"));
  app.ok("vault_lock");
  app.ok("vault_recover", {{"recoveryKey", recovery}, {"newPassword", "another password"}});
  EXPECT_EQ(app.ok("db_query", query), Json::parse(R"([{"value": "dark"}])"));
}

// A key file written elsewhere with four lanes, a 20-byte password salt and a 12-byte
// recovery salt (made by an independent Argon2 and XChaCha20-Poly1305 implementation).
TEST(VaultUnlock, OpensAKeyFileWithOtherLanesAndSaltLengths) {
  TestApp app;
  fs::copy_file(fs::path(BRISVALE_TEST_DATA) / "lanes4-salt20.json",
                app.data_dir / "brisvale.json");
  {  // the database this key file belongs to (unlocking never makes one)
    std::array<std::uint8_t, SecretKey::kSize> raw{};
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i);
    ledger::open_ledger_file(app.data_dir / "brisvale.db",
                             SecretKey(std::span<const std::uint8_t, SecretKey::kSize>(raw)));
  }
  EXPECT_EQ(app.error("vault_unlock", {{"password", "correct horse"}}), "Wrong password");
  app.ok("vault_unlock", {{"password", "correct horse battery"}});
  EXPECT_TRUE(unlocked(app));
  const SecretKey key = app.state->key_copy();
  EXPECT_EQ(crypto::to_hex(key.bytes()),
            "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  app.ok("vault_lock");
  app.ok("vault_recover", {{"recoveryKey", "0123 4567 89ab cdef fedc ba98 7654 3210"},
                           {"newPassword", "a brand new password"}});
  EXPECT_TRUE(unlocked(app));
  EXPECT_EQ(key_file(app)["kdf"], Json({{"m_cost", 64}, {"t_cost", 2}, {"p_cost", 4}}));
}

}  // namespace
}  // namespace brisvale
