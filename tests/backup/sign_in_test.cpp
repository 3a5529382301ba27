/*
 * Plays through the Google sign-in with a fake server in place of Google and a small HTTP client
 * in place of the browser. drive_connect opens an authorization URL, waits on a local port for the
 * redirect, exchanges the code for tokens and then asks for the account name. Because the command
 * blocks until the redirect arrives, it runs on a second thread while the test answers it. The
 * later tests check what drive_status reports when the vault is locked or its database is held by
 * another thread.
 */
#include <sodium.h>

#include <future>
#include <thread>

#include "app/dispatcher.h"
#include "backup/google_access.h"
#include "backup/sign_in_listener.h"
#include "cloud_fixture.h"

namespace brisvale::backup {
namespace {

using testing::CloudTest;
using testing::FakeServer;

class SignIn : public CloudTest {
 protected:
  void SetUp() override {
    // Must come first, since the handlers below are registered on the fake server of the base
    // fixture.
    CloudTest::SetUp();
    google->on("POST", "/token", [](const FakeServer::Request& r) {
      // The two kinds of token request get different access tokens, so a later Authorization
      // header reveals which one was used. Only the code exchange hands out a refresh token.
      if (r.body.find("grant_type=authorization_code") == std::string::npos) {
        return FakeServer::Reply::json(R"({"access_token":"at-refreshed","expires_in":3600})");
      }
      return FakeServer::Reply::json(
          R"({"access_token":"at-2","expires_in":3600,"refresh_token":"rt-new"})");
    });
    google->on("GET", "/drive/v3/about",
               FakeServer::Reply::json(R"({"user":{"emailAddress":"family@example.com"}})"));
  }

  // Starts drive_connect and answers for the browser once it has been sent to Google.
  Reply connect_with(const std::function<std::string(const std::string& auth_url)>& browser) {
    // A test may connect more than once. Remembering how many URLs were opened earlier keeps the
    // second round from picking up the first round's address.
    std::size_t opened_before;
    {
      std::lock_guard lock(app->opener.mutex);
      opened_before = app->opener.opened.size();
    }
    // Forced onto its own thread: a deferred call would not start before answer.get(), and the
    // wait for the URL below would be in vain.
    auto answer = std::async(std::launch::async, [&] { return app->call("drive_connect"); });
    std::string url;
    // Polls for up to 200 times 10 ms, about two seconds, and releases the lock before each sleep
    // so that the command can record its URL.
    for (int i = 0; i < 200 && url.empty(); ++i) {
      {
        std::lock_guard lock(app->opener.mutex);
        if (app->opener.opened.size() > opened_before) url = app->opener.opened.back();
      }
      if (url.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(url.empty()) << "the browser was never opened";
    auth_url = url;
    const std::string redirect = *query_param(url, "redirect_uri");
    const std::string target = browser(url);
    httplib::Client browser_client(redirect);
    browser_client.Get(target.c_str());
    // Waits for the command to finish, which it can do only once the redirect has been delivered.
    return answer.get();
  }

  // The address of the latest attempt, kept so that a test can examine it after connect_with
  // returns.
  std::string auth_url;
};

TEST_F(SignIn, ConnectsWithPkceAndStoresTheConnection) {
  const Reply reply = connect_with([](const std::string& url) {
    // The code arrives percent-encoded. It must be decoded to "4/code-1" and encoded again for the
    // exchange, which the checks further down confirm from both sides.
    return "/?state=" + *query_param(url, "state") + "&code=4%2Fcode-1&scope=x";
  });
  ASSERT_TRUE(reply.ok) << reply.value;

  // The authorization request: nine pairs in their order.
  const std::string query = auth_url.substr(auth_url.find('?') + 1);
  EXPECT_TRUE(auth_url.starts_with(google->url() + "/o/oauth2/v2/auth?"));
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < query.size();) {
    const auto amp = query.find('&', at);
    // For the last pair amp is npos, so the length is far too large and substr cuts it at the end
    // of the string.
    const std::string pair = query.substr(at, amp - at);
    keys.push_back(pair.substr(0, pair.find('=')));
    at = amp == std::string::npos ? query.size() : amp + 1;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                            "code_challenge", "code_challenge_method",
                                            "access_type", "prompt", "state"}));
  EXPECT_EQ(*query_param(auth_url, "client_id"), "own-client");
  EXPECT_NE(query.find("scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.appdata"),
            std::string::npos);
  EXPECT_EQ(*query_param(auth_url, "code_challenge_method"), "S256");
  const std::string redirect = *query_param(auth_url, "redirect_uri");
  EXPECT_TRUE(redirect.starts_with("http://127.0.0.1:") && std::isdigit(redirect.back()))
      << redirect;
  // 22 characters are what 16 bytes take in base64 without padding.
  EXPECT_EQ(query_param(auth_url, "state")->size(), 22u);

  // The exchange: the code, the same redirect, and a verifier whose SHA-256 is the challenge.
  const auto exchange = requests_to("POST", "/token");
  ASSERT_EQ(exchange.size(), 1u);
  // query_param expects a URL, so the form body is put behind a dummy address to be read the same
  // way.
  const std::string form = "http://x/?" + exchange[0].body;
  EXPECT_EQ(*query_param(form, "code"), "4/code-1");
  EXPECT_EQ(*query_param(form, "redirect_uri"), redirect);
  EXPECT_EQ(*query_param(form, "client_secret"), "own-secret");
  const std::string verifier = *query_param(form, "code_verifier");
  // 43 characters correspond to 32 bytes in unpadded base64.
  ASSERT_EQ(verifier.size(), 43u);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()),
                     verifier.size());
  // A SHA-256 digest takes 43 characters plus the closing zero here, so 64 bytes are enough.
  char challenge[64];
  sodium_bin2base64(challenge, sizeof challenge, digest, sizeof digest,
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  EXPECT_EQ(*query_param(auth_url, "code_challenge"), challenge);
  EXPECT_TRUE(exchange[0].body.starts_with("code=4%2Fcode-1&client_id=own-client&redirect_uri="));
  EXPECT_TRUE(exchange[0].body.ends_with("&client_secret=own-secret"))
      << "the sixth and last field";

  EXPECT_EQ(read_setting("gdrive_refresh_token"), "rt-new");
  EXPECT_EQ(read_setting("gdrive_account"), "family@example.com");
  // The account name must be asked for with the token just received from the exchange.
  EXPECT_EQ(requests_to("GET", "/drive/v3/about")[0].header("Authorization"), "Bearer at-2");
  const Json status = app->ok("drive_status");
  EXPECT_EQ(status["connected"], true);
  EXPECT_EQ(status["account"], "family@example.com");
}

TEST_F(SignIn, RefusedOrForeignRedirectsConnectNothing) {
  // The first case carries a code but a foreign state, the second a matching state but a refusal.
  // Both must end before a token is requested.
  struct Case {
    std::function<std::string(const std::string&)> browser;
    std::string error;
  } cases[] = {
      {[](const std::string&) { return "/?code=A&state=not-ours"; },
       "Sign-in response didn't match this request"},
      {[](const std::string& url) {
         return "/?error=access_denied&state=" + *query_param(url, "state");
       },
       "Sign-in was cancelled"},
  };
  for (const auto& c : cases) {
    const Reply reply = connect_with(c.browser);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, c.error);
  }
  EXPECT_TRUE(requests_to("POST", "/token").empty());
  EXPECT_FALSE(read_setting("gdrive_refresh_token").has_value());
}

TEST_F(SignIn, WithoutALedgerTheTokenWaitsInMemory) {
  app->ok("vault_lock");
  // Locked: no own client can be read, and this build has none of its own.
  if (!has_built_in_client()) {
    EXPECT_EQ(app->error("drive_connect"), kNoSignInClient);
    // The list of opened URLs is shared with the threads that run commands, so it is read under
    // its lock.
    std::lock_guard lock(app->opener.mutex);
    EXPECT_TRUE(app->opener.opened.empty()) << "no browser without a client";
    return;
  }
  const Reply reply = connect_with(
      [](const std::string& url) { return "/?code=c&state=" + *query_param(url, "state"); });
  ASSERT_TRUE(reply.ok) << reply.value;
  EXPECT_EQ(app->ok("drive_status")["connected"], true);
}

TEST_F(SignIn, StatusOfALockedVaultShowsOnlyMemory) {
  app->ok("vault_lock");
  // With the vault locked nothing can come from the ledger: the account and the last results are
  // null, and auto reports true.
  EXPECT_EQ(app->ok("drive_status").dump(), Json({{"connected", false},
                                                  {"built_in", has_built_in_client()},
                                                  {"account", nullptr},
                                                  {"auto", true},
                                                  {"busy", false},
                                                  {"last_ok_at", nullptr},
                                                  {"last_error", nullptr},
                                                  {"pending", false}})
                                                .dump());
  // A token held in memory is enough to count as connected, although the vault is still locked.
  app->state->pending_refresh_token.with([](std::optional<std::string>& t) { t = ""; });
  EXPECT_EQ(app->ok("drive_status")["connected"], true);
}

}  // namespace
}  // namespace brisvale::backup

namespace brisvale::backup {
namespace {

TEST_F(SignIn, StatusAnswersAtOnceWhileTheLedgerIsBusy) {
  app->ok("drive_status");  // an earlier answer to fall back on
  std::promise<void> holding;
  std::thread busy([&] {
    app->state->with_db([&](const ledger::Connection&) {
      // Signalled from inside with_db, so the main thread goes on only when the database is really
      // held.
      holding.set_value();
      std::this_thread::sleep_for(std::chrono::seconds(2));
    });
  });
  holding.get_future().wait();
  const auto start = std::chrono::steady_clock::now();
  const Json status = app->ok("drive_status");
  // The database stays held for two seconds, so an answer within one second cannot have waited for
  // it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(status.size(), 8u);
  busy.join();
  app->ok("drive_status");  // the snapshot left waiting has finished before the program ends
}

// The page polls the status every 30 s and asks for it as the application opens, while the
// ledger's first read holds the database: the window's own thread must not wait for it.
TEST_F(SignIn, StatusIsNotAnsweredOnTheWindowsThread) {
  std::promise<void> holding;
  std::promise<void> release;
  std::thread busy([&] {
    app->state->with_db([&](const ledger::Connection&) {
      holding.set_value();
      release.get_future().wait();
    });
  });
  holding.get_future().wait();
  // The callback has to be copyable for a std::function and may run on another thread. A promise
  // can only be moved, so it is held through a shared pointer.
  auto answer = std::make_shared<std::promise<Reply>>();
  const bool known = dispatch(app->context, "drive_status", Json::object(),
                              [answer](Reply r) { answer->set_value(std::move(r)); });
  ASSERT_TRUE(known);
  auto future = answer->get_future();
  // Back from the dispatcher with the database still held: the answer comes from a worker.
  EXPECT_NE(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  // The holder must be released before the join, or both threads would wait for each other.
  release.set_value();
  busy.join();
  // The long limit turns a lost answer into a failed test instead of one that hangs at get().
  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const Reply reply = future.get();
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value.size(), 8u);
}

}  // namespace
}  // namespace brisvale::backup
