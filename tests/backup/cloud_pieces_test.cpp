#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "core/command_error.h"
#include "backup/cloud_errors.h"
#include "backup/cloud_upload.h"
#include "backup/drive_files.h"
#include "backup/sign_in_listener.h"
#include "backup/time_text.h"

namespace brisvale::backup {
namespace {

TEST(GoogleErrorMessage, PicksTheFirstMatchingSentence) {
  const std::string busy = "Google Drive is busy. The backup tries again shortly.";
  struct Case {
    long status;
    std::string body;
    std::string sentence;
  } cases[] = {
      {502, "<html>Bad gateway</html>", busy},
      {403, R"({"error":{"errors":[{"reason":"storageQuotaExceeded"}],"message":"full"}})",
       "Your Google Drive is full. Free up space and the backup runs again."},
      {500, R"({"error":{"message":"storageQuotaExceeded"}})",
       "Your Google Drive is full. Free up space and the backup runs again."},
      {404, R"({"error":{"message":"File not found: x."}})",
       "Google Drive error (404): File not found: x."},
      {400, R"({"error":"weird","error_description":"Bad thing"})",
       "Google Drive error (400): Bad thing"},
      {400, R"({"error":"weird"})", "Google Drive error (400, weird)"},
      {401, R"({"error":"invalid_grant"})", kAccessRemoved},
      {401, R"({"error":"unauthorized_client"})",
       "Google access expired. Connect Google Drive again."},
      {400, R"({"error":"access_denied"})", "Sign-in was cancelled"},
      {403, R"({"error":{"code":403,"status":"PERMISSION_DENIED","message":"no"}})",
       "Google Drive error (403): no"},
      {403,
       R"({"error":{"status":"PERMISSION_DENIED","message":"Request had insufficient authentication scopes."}})",
       "Google didn't give Brisvale access to its app folder. Disconnect, connect again, and tick "
       "the box to allow access."},
      {403, R"({"error":{"errors":[{"reason":"accessNotConfigured"}]}})",
       "The Google Drive API isn't turned on for this app's Google Cloud project. Enable it (APIs "
       "& Services \u2192 Library \u2192 Google Drive API), wait a few minutes, then try again."},
      {403, R"({"error":{"errors":[],"status":"X"}})", "Google Drive error (403, X)"},
      {418, "", "Google Drive error (418)"},
      {429, "", busy},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(google_error_message(c.status, c.body), c.sentence) << c.status << " " << c.body;
  }
}

TEST(GoogleErrorMessage, KeepsSecretsOutOfTheDiagnosticLineAndTheSentence) {
  ::testing::internal::CaptureStderr();
  const std::string sentence = google_error_message(
      400, R"({"error":{"message":"bad token ya29.secret-token"},"access_token":"ya29.other"})",
      {"ya29.secret-token"});
  const std::string line = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(line.find("ya29"), std::string::npos) << line;
  EXPECT_EQ(sentence.find("ya29"), std::string::npos) << sentence;
  EXPECT_TRUE(line.starts_with("Google Drive answered 400: ")) << line;

  ::testing::internal::CaptureStderr();
  google_error_message(500, std::string(3000, 'x') + "rateLimitExceeded");
  const std::string long_line = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(long_line, "Google Drive answered 500: " + std::string(2000, 'x') + "\n");
}

TEST(NetworkErrorMessage, OfflineOnlyForFailuresBeforeAReply) {
  const std::string url = "https://www.googleapis.com/drive/v3/files";
  EXPECT_EQ(network_error_message(HttpError(HttpError::Kind::kConnect, "refused"), url), kOffline);
  EXPECT_EQ(network_error_message(HttpError(HttpError::Kind::kTimeout, "slow"), url), kOffline);
  EXPECT_EQ(
      network_error_message(HttpError(HttpError::Kind::kBody, "Operation timed out after"), url),
      kOffline);
  EXPECT_EQ(network_error_message(HttpError(HttpError::Kind::kRedirect, "too many"), url),
            "Couldn't reach Google: error following redirect for url (" + url + ")");
}

TEST(UploadPieces, RangeHeaderGivesTheNextOffset) {
  struct Case {
    std::optional<std::string> range;
    std::uint64_t offset;
  } cases[] = {{std::nullopt, 0},
               {"bytes=0-8388607", 8388608},
               {"bytes=0-1048575", 1048576},
               {"bytes=0", 0},
               {"bytes=0-", 0},
               {"bytes=0-12x", 0},
               {"bytes=0-+5", 6},
               {"bytes=0-+", 0},
               {"bytes=0-99999999999999999999", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(offset_after(c.range), c.offset) << c.range.value_or("none");
}

TEST(UploadPieces, MetadataIsCompactWithKeysInByteOrder) {
  EXPECT_EQ(upload_metadata("brisvale-backup-20260101-000000.zip", "0.2.0", "Study \"PC\"", 9),
            R"({"appProperties":{"app_version":"0.2.0","computer":"Study \"PC\"","schema":"9"},)"
            R"("name":"brisvale-backup-20260101-000000.zip","parents":["appDataFolder"]})");
}

TEST(FileIds, OnlyLettersDigitsHyphensAndUnderscores) {
  for (const char* good : {"", "abc_DEF-123"}) EXPECT_TRUE(is_valid_file_id(good)) << good;
  for (const char* bad : {"a/b", "a.b", "a b", "caf\xc3\xa9", "..", "a?x", "%2e"}) {
    EXPECT_FALSE(is_valid_file_id(bad)) << bad;
  }
}

// Retention: each case lists backups (age in hours from now, newest first as listed) and the
// indexes that stay.
TEST(Retention, KeepsNewestTwentyThenOnePerDayThenOnePerMonth) {
  const std::int64_t now = *parse_rfc3339_ns("2026-06-15T12:00:00+00:00");
  auto file = [&](int i, std::optional<std::int64_t> age_seconds,
                  std::string prefix = "brisvale-backup-") {
    DriveFile f{"id" + std::to_string(i), prefix + std::to_string(i) + ".zip", std::nullopt,
                std::nullopt, std::nullopt};
    if (age_seconds)
      f.created_time = rfc3339_utc(std::chrono::system_clock::time_point(
          std::chrono::nanoseconds(now - *age_seconds * 1'000'000'000)));
    return f;
  };
  auto kept_indexes = [&](const std::vector<DriveFile>& files) {
    std::set<int> out;
    for (const auto& id : select_backups_to_keep(files, now)) out.insert(std::stoi(id.substr(2)));
    return out;
  };

  // 25 backups within the last hours of one day: 20 newest, one for the day, one for the month.
  std::vector<DriveFile> same_day;
  for (int i = 0; i < 25; ++i) same_day.push_back(file(i, 60 * i));
  std::set<int> expected;
  for (int i = 0; i < 22; ++i) expected.insert(i);
  EXPECT_EQ(kept_indexes(same_day), expected);

  // Beyond the 20 newest: the day and month windows at their edges, and old ones.
  std::vector<DriveFile> spread;
  for (int i = 0; i < 20; ++i) spread.push_back(file(i, 10 + i));
  spread.push_back(file(20, 2678400 - 1));   // last second of the day window: takes a day
  spread.push_back(file(21, 2678400));       // first second of the month window: takes a month
  spread.push_back(file(22, 31708800 - 1));  // still in the month window, another month
  spread.push_back(file(23, 31708800));      // too old
  spread.push_back(file(24, std::nullopt));  // undated: always kept
  spread.push_back(file(25, 400 * 86400, "notes-"));          // not a backup: never a candidate
  spread.push_back(file(26, 400 * 86400, "tamsel-backup-"));  // former name, too old
  EXPECT_EQ(kept_indexes(spread), (std::set<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24}));

  std::vector<DriveFile> few;
  for (int i = 0; i < 20; ++i) few.push_back(file(i, 500 * 86400));
  EXPECT_EQ(kept_indexes(few).size(), 20u);
}

// The listener: one request per case on a fresh port.
struct ListenerCase {
  std::string request;
  std::string answer;       // code or error text
  std::string reply_start;  // start of what the browser got
};

std::pair<std::string, std::string> run_listener(const std::vector<std::string>& requests) {
  int port = 0;
  Socket listener = listen_on_loopback(port);
  std::string answer;
  std::thread wait([&] {
    try {
      answer = wait_for_sign_in_redirect(std::move(listener), "S", std::chrono::seconds(10));
    } catch (const CommandError& e) {
      answer = e.what();
    }
  });
  std::string last_reply;
  for (const auto& request : requests) {
    httplib::Client raw("127.0.0.1", port);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::send(fd, request.data(), request.size(), 0);
    char buf[4096];
    last_reply.clear();
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
      last_reply.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  }
  wait.join();
  return {answer, last_reply};
}

TEST(SignInListener, AnswersTheFirstRequestThatCarriesCodeOrError) {
  struct Case {
    std::vector<std::string> requests;
    std::string answer;
    std::string last_reply_start;
  } cases[] = {
      {{"GET /favicon.ico HTTP/1.1\r\n\r\n", "GET /?code=4%2F0Ab+c&state=S HTTP/1.1\r\n\r\n"},
       "4/0Ab c",
       "HTTP/1.1 200 OK"},
      {{"POST\t/x?co%64e=A&code=B&state=S  HTTP/1.1\r\n\r\n"}, "A", "HTTP/1.1 200 OK"},
      {{"GET /?Code=A&state=S HTTP/1.1\r\n\r\n", "GET /?code=&state=S HTTP/1.1\r\n\r\n"},
       "",
       "HTTP/1.1 200 OK"},
      {{"GET /?code=A&state=T HTTP/1.1\r\n\r\n"},
       "Sign-in response didn't match this request",
       "HTTP/1.1 200 OK"},
      {{"GET /?error=access_denied&state=S HTTP/1.1\r\n\r\n"},
       "Sign-in was cancelled",
       "HTTP/1.1 200 OK"},
      {{"GET :x HTTP/1.1\r\n\r\n"}, "invalid port number", ""},
      {{"GET\r\n\r\n", "GET /?code=Z&state=S HTTP/1.1\r\n\r\n"}, "Z", "HTTP/1.1 200 OK"},
  };
  for (const auto& c : cases) {
    auto [answer, reply] = run_listener(c.requests);
    EXPECT_EQ(answer, c.answer) << c.requests.back();
    EXPECT_TRUE(reply.starts_with(c.last_reply_start)) << reply;
  }
  auto [answer, reply] = run_listener({"GET /?code=A&state=T HTTP/1.1\r\n\r\n"});
  EXPECT_NE(reply.find("Connection failed"), std::string::npos);
  EXPECT_EQ(reply.find("code=A"), std::string::npos);
}

TEST(SignInListener, GivesUpAtItsDeadlineEvenWhileRequestsKeepComing) {
  int port = 0;
  Socket listener = listen_on_loopback(port);
  std::atomic<bool> done{false};
  std::thread noise([&] {
    while (!done) {
      httplib::Client client("127.0.0.1", port);
      client.set_connection_timeout(0, 200000);
      client.Get("/favicon.ico");
    }
  });
  const auto start = std::chrono::steady_clock::now();
  std::string answer;
  try {
    wait_for_sign_in_redirect(std::move(listener), "S", std::chrono::milliseconds(600));
  } catch (const CommandError& e) {
    answer = e.what();
  }
  done = true;
  noise.join();
  EXPECT_EQ(answer, "Timed out waiting for Google sign-in");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace brisvale::backup
