#include <zip.h>

#include <deque>
#include <thread>

#include "backup/auto_backup.h"
#include "backup/cloud_backup.h"
#include "backup/cloud_errors.h"
#include "backup/drive_status.h"
#include "backup/time_text.h"
#include "cloud_fixture.h"
#include "vault/lock.h"

namespace brisvale::backup {
namespace {

namespace fs = std::filesystem;
using testing::CloudTest;
using testing::FakeServer;

const char* kSession = "/upload/session-1";

// The Drive's side of a resumable upload: takes the bytes in order, answers 308 until the
// last one, then 200 with the file; scripted replies go first.
struct UploadFake {
  std::mutex mutex;
  std::string received;
  std::uint64_t size = 0;
  std::deque<FakeServer::Reply> script;
  std::vector<std::string> ranges;

  FakeServer::Reply handle(const FakeServer::Request& r) {
    std::lock_guard lock(mutex);
    const std::string range = r.header("Content-Range");
    ranges.push_back(range);
    if (!script.empty()) {
      auto reply = script.front();
      script.pop_front();
      return reply;
    }
    if (range.starts_with("bytes */")) return FakeServer::Reply::json(R"({"id":"new-file"})", 200);
    const auto dash = range.find('-'), slash = range.find('/');
    const std::uint64_t first = std::stoull(range.substr(6, dash - 6));
    size = std::stoull(range.substr(slash + 1));
    if (first == received.size()) received += r.body;
    if (received.size() < size) {
      FakeServer::Reply more{.status = 308};
      more.headers = {{"Range", "bytes=0-" + std::to_string(received.size() - 1)}};
      return more;
    }
    return FakeServer::Reply::json(R"({"id":"new-file","name":"x"})", 200);
  }
};

class CloudBackup : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    connect();
    FakeServer::Reply started{.status = 200};
    started.headers = {{"Location", google->url() + kSession}};
    google->on("POST", "/upload/drive/v3/files", started);
    google->on("PUT", kSession, [this](const FakeServer::Request& r) { return upload.handle(r); });
    google->on("GET", "/drive/v3/files", FakeServer::Reply::json(R"({"files":[]})"));
  }
  std::int64_t backed_up_seq() {
    return app->state->with_db([](const ledger::Connection& db) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db.get(), "SELECT backed_up_seq FROM backup_state", -1, &s, nullptr);
      sqlite3_step(s);
      const auto v = sqlite3_column_int64(s, 0);
      sqlite3_finalize(s);
      return v;
    });
  }
  DriveRunState run_state() {
    return app->state->drive.with([](DriveRunState& d) { return d; });
  }
  bool staging_empty() {
    const fs::path staging = app->data_dir / "backups" / "staging";
    return !fs::exists(staging) || fs::is_empty(staging);
  }
  UploadFake upload;
};

TEST_F(CloudBackup, SendsTheArchiveInChunksThenPrunesAndRecords) {
  testing::write_file(app->data_dir / "docs" / "big.bin", testing::encrypted_looking(9 << 20));
  // The folder already holds 25 backups of one day, a foreign file and an unusable id.
  Json files = Json::array();
  for (int i = 0; i < 25; ++i) {
    files.push_back({{"id", "old" + std::to_string(i)},
                     {"name", "brisvale-backup-" + std::to_string(i) + ".zip"},
                     {"createdTime", "2026-05-29T10:" + std::to_string(59 - i) + ":00Z"}});
  }
  files.push_back({{"id", "../escape"},
                   {"name", "brisvale-backup-x.zip"},
                   {"createdTime", "2020-01-01T00:00:00Z"}});
  files.push_back(
      {{"id", "notes"}, {"name", "notes.zip"}, {"createdTime", "2020-01-01T00:00:00Z"}});
  google->on("GET", "/drive/v3/files", FakeServer::Reply::json(Json{{"files", files}}.dump()));
  std::vector<std::string> deleted;
  google->otherwise([&](const FakeServer::Request& r) {
    if (r.method == "DELETE") deleted.push_back(r.path);
    return FakeServer::Reply::text("", 204);
  });
  now = *parse_rfc3339("2026-05-29T12:00:00Z");
  const std::int64_t seq_before = read_backup_state(*app->state).seq;

  const std::string name = app->ok("drive_backup").get<std::string>();
  EXPECT_TRUE(name.starts_with("brisvale-backup-") && name.ends_with(".zip")) << name;

  const auto start = requests_to("POST", "/upload/drive/v3/files");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].target, "/upload/drive/v3/files?uploadType=resumable");
  EXPECT_EQ(start[0].header("Authorization"), "Bearer at-1");
  EXPECT_EQ(start[0].header("X-Upload-Content-Type"), "application/zip");
  EXPECT_EQ(start[0].header("X-Upload-Content-Length"), std::to_string(upload.received.size()));
  const Json meta = Json::parse(start[0].body);
  EXPECT_EQ(meta["name"], name);
  EXPECT_EQ(meta["appProperties"]["schema"], "10");

  const std::string size = std::to_string(upload.received.size());
  ASSERT_EQ(upload.ranges.size(), 2u);
  EXPECT_EQ(upload.ranges[0], "bytes 0-8388607/" + size);
  EXPECT_EQ(upload.ranges[1],
            "bytes 8388608-" + std::to_string(upload.received.size() - 1) + "/" + size);
  // What arrived is a whole archive holding the ledger's files.
  const fs::path copy = app->temp.path() / "received.zip";
  testing::write_file(copy, upload.received);
  int err = 0;
  zip_t* za = zip_open(copy.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  ASSERT_NE(za, nullptr);
  EXPECT_GE(zip_name_locate(za, "docs/big.bin", 0), 0);
  zip_discard(za);

  EXPECT_EQ(deleted.size(), 3u);  // old22..old24: beyond the 20, the day and the month
  for (const auto& path : deleted) EXPECT_TRUE(path.starts_with("/drive/v3/files/old2")) << path;
  EXPECT_EQ(backed_up_seq(), seq_before);
  EXPECT_TRUE(read_setting("last_drive_backup_at").has_value());
  EXPECT_TRUE(staging_empty());
  const auto run = run_state();
  EXPECT_FALSE(run.busy);
  EXPECT_EQ(run.last_ok, now.load());
  EXPECT_FALSE(run.last_error.has_value());
}

TEST_F(CloudBackup, RetriesServerFailuresAndLostRepliesThreeTimesInARow) {
  FakeServer::Reply busy = FakeServer::Reply::text("try later", 503);
  FakeServer::Reply dropped = FakeServer::Reply::text(std::string(200, 'x'), 200);
  dropped.cut_short = true;
  upload.script = {busy, dropped, busy};
  // An archive an earlier run left behind goes at the start of the next run.
  testing::write_file(app->data_dir / "backups" / "staging" / "brisvale-backup-20200101-000000.zip",
                      "stale");
  app->ok("drive_backup");
  EXPECT_EQ(pauses, (std::vector<std::int64_t>{2, 4, 8}));

  pauses.clear();
  upload.script = {busy, busy, busy, FakeServer::Reply::text("fourth", 503)};
  EXPECT_EQ(app->error("drive_backup"), "Google Drive is busy. The backup tries again shortly.");
  EXPECT_EQ(pauses, (std::vector<std::int64_t>{2, 4, 8}));
  const auto run = run_state();
  EXPECT_EQ(run.failures, 1u);
  EXPECT_EQ(run.next_attempt_at, now.load() + 120);
  EXPECT_EQ(run.last_error, "Google Drive is busy. The backup tries again shortly.");
  EXPECT_TRUE(staging_empty());
}

TEST_F(CloudBackup, FailuresInARowWaitLongerUntilASuccess) {
  google->on("POST", "/upload/drive/v3/files", FakeServer::Reply::text("down", 500));
  std::vector<std::int64_t> waits;
  for (int i = 0; i < 5; ++i) {
    app->error("drive_backup");
    waits.push_back(run_state().next_attempt_at - now.load());
  }
  EXPECT_EQ(waits, (std::vector<std::int64_t>{120, 300, 900, 3600, 3600}));
  EXPECT_EQ(run_state().failures, 5u);
  FakeServer::Reply started{.status = 200};
  started.headers = {{"Location", google->url() + kSession}};
  google->on("POST", "/upload/drive/v3/files", started);
  app->ok("drive_backup");
  EXPECT_EQ(run_state().failures, 0u);
  EXPECT_EQ(run_state().next_attempt_at, 0);
  EXPECT_FALSE(run_state().last_error.has_value());
}

TEST_F(CloudBackup, AWholeFileClaimedBy308MustStillBeConfirmed) {
  FakeServer::Reply claims_all{.status = 308};
  claims_all.headers = {{"Range", "bytes=0-99999999"}};
  upload.script = {claims_all};
  app->ok("drive_backup");
  EXPECT_TRUE(upload.ranges.back().starts_with("bytes */")) << upload.ranges.back();

  upload.script = {claims_all, claims_all};
  const auto seq_before = backed_up_seq();
  setting("notes_changed", "1");  // a counted change, so there is something to record
  EXPECT_EQ(app->error("drive_backup"), "Google Drive didn't confirm the upload");
  EXPECT_EQ(backed_up_seq(), seq_before);
}

TEST_F(CloudBackup, BookkeepingNeverLandsInAnotherLedger) {
  const std::int64_t before = backed_up_seq();
  // While the file goes up, another ledger file takes the place of the one archived.
  google->on("PUT", kSession, [this](const FakeServer::Request& r) {
    const fs::path db = app->data_dir / "brisvale.db";
    fs::copy_file(db, app->temp.path() / "other.db", fs::copy_options::overwrite_existing);
    fs::rename(app->temp.path() / "other.db", db);
    return upload.handle(r);
  });
  app->ok("drive_backup");
  EXPECT_EQ(backed_up_seq(), before);
  EXPECT_FALSE(read_setting("last_drive_backup_at").has_value());
}

TEST_F(CloudBackup, StartRepliesThatDoNotOpenAUsableSession) {
  struct Case {
    FakeServer::Reply reply;
    std::string error;
  } cases[] = {
      {FakeServer::Reply::json(R"({"error":{"errors":[{"reason":"storageQuotaExceeded"}]}})", 403),
       "Your Google Drive is full. Free up space and the backup runs again."},
      {FakeServer::Reply{.status = 200, .headers = {{"Location", "https://elsewhere.example/up"}}},
       "Google Drive didn't start the upload"},
      {FakeServer::Reply{.status = 200}, "Google Drive didn't start the upload"},
  };
  for (auto& c : cases) {
    google->on("POST", "/upload/drive/v3/files", c.reply);
    EXPECT_EQ(app->error("drive_backup"), c.error);
  }
  EXPECT_TRUE(requests_to("PUT", kSession).empty());
}

TEST_F(CloudBackup, TokensAreCachedUntilTheyExpireAndRefreshedWithTheOwnClient) {
  app->ok("drive_list");
  app->ok("drive_list");
  auto token_requests = requests_to("POST", "/token");
  ASSERT_EQ(token_requests.size(), 1u);
  EXPECT_EQ(
      token_requests[0].body,
      "client_id=own-client&refresh_token=rt-1&grant_type=refresh_token&client_secret=own-secret");
  now += 3600 - 60;  // expires_at reached
  app->ok("drive_list");
  EXPECT_EQ(requests_to("POST", "/token").size(), 2u);
}

TEST_F(CloudBackup, RemovedAccessForgetsTheConnection) {
  google->on("POST", "/token", FakeServer::Reply::json(R"({"error":"invalid_grant"})", 400));
  setting("gdrive_account", "family@example.com");
  EXPECT_EQ(app->error("drive_list"), "Google access was removed. Connect Google Drive again.");
  EXPECT_EQ(read_setting("gdrive_refresh_token"), "");
  const Json status = app->ok("drive_status");
  EXPECT_EQ(status["connected"], false);
  EXPECT_EQ(status["account"], nullptr);
  EXPECT_EQ(app->error("drive_list"), "Google Drive isn't connected");
}

TEST_F(CloudBackup, ListingJoinsPagesAndNamesEveryKey) {
  google->on("GET", "/drive/v3/files", [](const FakeServer::Request& r) {
    if (r.target.find("pageToken=p2") != std::string::npos) {
      return FakeServer::Reply::json(
          R"({"files":[{"id":"b","size":5,"appProperties":{"computer":"Desk"}}]})");
    }
    return FakeServer::Reply::json(
        R"({"nextPageToken":"p2","files":[{"id":"a","name":"brisvale-backup-1.zip","size":"10","createdTime":"2026-01-01T00:00:00Z"},{"name":"no id"}]})");
  });
  EXPECT_EQ(
      app->ok("drive_list").dump(),
      R"([{"id":"a","name":"brisvale-backup-1.zip","size":"10","createdTime":"2026-01-01T00:00:00Z","computer":null},)"
      R"({"id":"b","name":"","size":null,"createdTime":null,"computer":"Desk"}])");
  const auto pages = requests_to("GET", "/drive/v3/files");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].target,
            "/drive/v3/"
            "files?spaces=appDataFolder&fields=nextPageToken%2Cfiles%28id%2Cname%2Csize%"
            "2CcreatedTime%2CappProperties%29&orderBy=createdTime+desc&pageSize=100");
  EXPECT_TRUE(pages[1].target.ends_with("&pageToken=p2"));
}

TEST_F(CloudBackup, CloudRestoreDownloadsIntoStagingThenRestores) {
  const fs::path fixture = app->temp.path() / "fixture.zip";
  testing::make_zip(fixture, testing::good_items({{"docs/d.bin", "doc", true}}));
  const std::string archive = testing::read_file(fixture);
  google->on("GET", "/drive/v3/files/file_1-A", FakeServer::Reply::text(archive));
  FakeServer::Reply truncated = FakeServer::Reply::text(archive);
  truncated.cut_short = true;
  google->on("GET", "/drive/v3/files/cut", truncated);
  const std::string ledger_before = testing::read_file(app->data_dir / "brisvale.db");

  // A download broken off midway: the body error, not the offline sentence.
  EXPECT_TRUE(
      app->error("drive_restore", {{"fileId", "cut"}}).starts_with("Couldn't reach Google: "));
  EXPECT_TRUE(testing::read_file(app->data_dir / "brisvale.db") == ledger_before);
  EXPECT_EQ(app->error("drive_restore", {{"fileId", "../x"}}), "invalid file id");
  EXPECT_TRUE(requests_to("GET", "/drive/v3/files/../x").empty());

  const fs::path aside = app->ok("drive_restore", {{"fileId", "file_1-A"}}).get<std::string>();
  EXPECT_EQ(requests_to("GET", "/drive/v3/files/file_1-A")[0].target,
            "/drive/v3/files/file_1-A?alt=media");
  EXPECT_TRUE(testing::read_file(aside / "brisvale.db") == ledger_before);
  EXPECT_EQ(testing::read_file(app->data_dir / "docs" / "d.bin"), "doc");
  EXPECT_TRUE(fs::is_empty(app->data_dir / "backups" / "staging"));
  EXPECT_EQ(app->error("db_query", {{"sql", "SELECT 1"}, {"params", Json::array()}}), "locked");
}

TEST_F(CloudBackup, DisconnectRevokesAndForgets) {
  google->on("POST", "/revoke", FakeServer::Reply::text("", 200));
  setting("gdrive_account", "family@example.com");
  EXPECT_EQ(app->ok("drive_disconnect"), nullptr);
  const auto revoke = requests_to("POST", "/revoke");
  ASSERT_EQ(revoke.size(), 1u);
  EXPECT_EQ(revoke[0].body, "token=rt-1");
  const Json status = app->ok("drive_status");
  EXPECT_EQ(status["connected"], false);
  EXPECT_EQ(status["account"], nullptr);
  EXPECT_EQ(app->ok("drive_disconnect"), nullptr);
  EXPECT_EQ(requests_to("POST", "/revoke").size(), 1u);  // nothing left to revoke
}

TEST_F(CloudBackup, AutomaticBackupIsDueOnlyWhenEverythingAllowsIt) {
  auto counters = [&](std::int64_t seq, std::int64_t backed, std::optional<std::int64_t> changed) {
    app->state->with_db([&](const ledger::Connection& db) {
      const std::string sql = "UPDATE backup_state SET seq = " + std::to_string(seq) +
                              ", backed_up_seq = " + std::to_string(backed) +
                              ", changed_at = " + (changed ? std::to_string(*changed) : "NULL");
      sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr);
    });
  };
  auto drive = [&](auto change) { app->state->drive.with([&](DriveRunState& d) { change(d); }); };
  const std::int64_t t = now;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool due;
  } cases[] = {
      {"new ledger", [&] { counters(1, 0, std::nullopt); }, true},
      {"change 119 s old", [&] { counters(5, 4, t - 119); }, false},
      {"change 120 s old", [&] { counters(5, 4, t - 120); }, true},
      {"nothing pending", [&] { counters(5, 5, t - 1000); }, false},
      {"success 599 s ago",
       [&] {
         counters(6, 5, t - 1000);
         drive([&](DriveRunState& d) { d.last_ok = t - 599; });
       },
       false},
      {"success 600 s ago", [&] { drive([&](DriveRunState& d) { d.last_ok = t - 600; }); }, true},
      {"retry wait running", [&] { drive([&](DriveRunState& d) { d.next_attempt_at = t + 1; }); },
       false},
      {"retry wait over", [&] { drive([&](DriveRunState& d) { d.next_attempt_at = t; }); }, true},
      {"run under way", [&] { drive([&](DriveRunState& d) { d.busy = true; }); }, false},
      {"automatic off",
       [&] {
         drive([&](DriveRunState& d) { d.busy = false; });
         setting("gdrive_auto", "0");
       },
       false},
      {"automatic on", [&] { setting("gdrive_auto", "1"); }, true},
      {"restoring", [&] { app->state->restoring = true; }, false},
      {"restore over", [&] { app->state->restoring = false; }, true},
      {"not connected", [&] { setting("gdrive_refresh_token", ""); }, false},
  };
  for (const auto& c : cases) {
    c.arrange();
    EXPECT_EQ(auto_backup_due(*app->state), c.due) << c.what;
  }
  setting("gdrive_refresh_token", "rt-1");
  app->ok("vault_lock");
  EXPECT_FALSE(auto_backup_due(*app->state));  // no ledger open: nothing is due
}

TEST_F(CloudBackup, LockingGivesADueBackupItsLimitThenLetsGo) {
  setting("notes_changed", "1");
  google->on("POST", "/upload/drive/v3/files", FakeServer::Reply{.never_answer = true});
  const auto start = std::chrono::steady_clock::now();
  vault::finish_and_lock(app->context, {backup_due_on_lock, run_drive_backup},
                         std::chrono::milliseconds(500));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(app->error("db_query", {{"sql", "SELECT 1"}, {"params", Json::array()}}), "locked");
  // The abandoned run lets go of `busy` at once, so it blocks no later run.
  for (int i = 0; i < 20 && run_state().busy; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(run_state().busy);
}

TEST_F(CloudBackup, LockingRunsADueBackupToItsEnd) {
  setting("notes_changed", "1");
  vault::finish_and_lock(app->context, {backup_due_on_lock, run_drive_backup},
                         std::chrono::seconds(20));
  EXPECT_EQ(requests_to("POST", "/upload/drive/v3/files").size(), 1u);
  EXPECT_TRUE(run_state().last_ok.has_value());
}

}  // namespace
}  // namespace brisvale::backup
