#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backup/cloud_time.h"
#include "fixtures.h"
#include "ledger/settings.h"
#include "support/fake_server.h"
#include "support/test_context.h"
#include "vault/new_ledger_kdf.h"

namespace brisvale::testing {

// Google's services played by one loopback server, a program with an open ledger that has an
// own sign-in client and a stored connection, and a clock the test moves by hand.
class CloudTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vault::override_new_ledger_kdf_for_tests(crypto::KdfParams{64, 1, 1});
  }
  static void TearDownTestSuite() { vault::override_new_ledger_kdf_for_tests(std::nullopt); }

  void SetUp() override {
    google = std::make_unique<FakeServer>();
    ServiceUrls urls = ServiceUrls::defaults();
    urls.google_auth = urls.google_token = urls.drive = urls.drive_upload = google->url();
    app = std::make_unique<TestApp>(urls);
    backup::override_cloud_clock_for_tests(
        backup::CloudClock{[this] { return now.load(); },
                           [this](std::chrono::milliseconds pause) {
                             std::lock_guard lock(mutex);
                             pauses.push_back(pause.count() / 1000);
                           }});
    app->ok("vault_create", {{"password", "family password"}});
    setting("gdrive_client_id", " own-client ");
    setting("gdrive_client_secret", "own-secret");
    google->on("POST", "/token",
               FakeServer::Reply::json(R"({"access_token":"at-1","expires_in":3600})"));
  }

  void TearDown() override {
    google.reset();  // releases requests still held, before the program's threads are joined
    app.reset();
    backup::override_cloud_clock_for_tests(std::nullopt);
  }

  void setting(const std::string& key, const std::string& value) {
    app->state->with_db([&](const ledger::Connection& db) { ledger::set_setting(db, key, value); });
  }
  std::optional<std::string> read_setting(const std::string& key) {
    return app->state->with_db(
        [&](const ledger::Connection& db) { return ledger::get_setting(db, key); });
  }
  void connect() { setting("gdrive_refresh_token", "rt-1"); }

  std::vector<FakeServer::Request> requests_to(const std::string& method, const std::string& path) {
    std::vector<FakeServer::Request> out;
    for (auto& r : google->requests()) {
      if (r.method == method && r.path == path) out.push_back(r);
    }
    return out;
  }

  std::unique_ptr<FakeServer> google;
  std::unique_ptr<TestApp> app;
  std::atomic<std::int64_t> now{1'780'000'000};
  std::mutex mutex;
  std::vector<std::int64_t> pauses;
};

}  // namespace brisvale::testing
