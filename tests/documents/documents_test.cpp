#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/setup.h"
#include "crypto/random.h"
#include "documents/blob_store.h"
#include "support/test_context.h"
#include "vault/vault_support.h"

namespace brisvale {
namespace {

using testing::TestApp;
namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void write_text(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

SecretKey key_of(std::uint8_t first) {
  std::array<std::uint8_t, 32> b{};
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return SecretKey(b);
}

// The document store needs only the database key, so these tests hold one directly.
void unlock_with(TestApp& app, std::uint8_t first) {
  app.state->db_key.with([&](auto& k) { k.emplace(key_of(first)); });
}
void lock(TestApp& app) {
  app.state->db_key.with([](auto& k) { k.reset(); });
}

std::string binary_content() {
  std::string s;
  for (int i = 0; i < 5000; ++i) s.push_back(static_cast<char>(i * 7 % 256));
  return s;
}

TEST(Documents, StoreExportAndOpenRoundTripTheBytes) {
  TestApp app;
  unlock_with(app, 1);
  const fs::path src = app.temp.path() / "Policy.PDF";
  write_text(src, binary_content());

  const Json stored = app.ok("doc_store", {{"path", src.string()}});
  std::vector<std::string> keys;
  for (const auto& [k, v] : stored.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"blob_id", "file_name", "size", "mime"}));
  const std::string id = stored["blob_id"];
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(stored["file_name"], "Policy.PDF");
  EXPECT_EQ(stored["size"], 5000);
  EXPECT_EQ(stored["mime"], "application/pdf");
  const fs::path blob = app.data_dir / "docs" / (id + ".bin");
  EXPECT_EQ(fs::file_size(blob), 5040u);
  EXPECT_EQ(read_text(blob).find(binary_content().substr(100, 64)), std::string::npos);

  const fs::path out = app.temp.path() / "exported.pdf";
  EXPECT_TRUE(app.ok("doc_export", {{"blobId", id}, {"dest", out.string()}}).is_null());
  EXPECT_EQ(read_text(out), binary_content());

  EXPECT_TRUE(app.ok("doc_open", {{"blobId", id}, {"fileName", "Policy.PDF"}}).is_null());
  ASSERT_EQ(app.opener.opened.size(), 1u);
  const fs::path copy = app.opener.opened[0];
  EXPECT_EQ(copy.filename(), "Policy.PDF");
  EXPECT_EQ(copy.parent_path().parent_path(), app.data_dir / "tmp");
  EXPECT_EQ(read_text(copy), binary_content());
  EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(app.data_dir / "tmp").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(copy.parent_path()).permissions(), fs::perms::owner_all);

  // Upper-case ids are accepted for reading and deleting.
  std::string upper = id;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  fs::rename(blob, app.data_dir / "docs" / (upper + ".bin"));
  app.ok("doc_export", {{"blobId", upper}, {"dest", out.string()}});
  EXPECT_TRUE(app.ok("doc_delete", {{"blobId", upper}}).is_null());
  EXPECT_TRUE(fs::is_empty(app.data_dir / "docs"));
}

TEST(Documents, TheSizeLimitIsExactlyOneHundredMebibytes) {
  TestApp app;
  unlock_with(app, 1);
  const fs::path big = app.temp.path() / "big.bin";
  { std::ofstream(big).close(); }
  fs::resize_file(big, 104'857'601);  // sparse: nothing is written
  EXPECT_EQ(app.error("doc_store", {{"path", big.string()}}), "Files over 100 MB aren't supported");
  lock(app);  // the size is checked before the vault is
  EXPECT_EQ(app.error("doc_store", {{"path", big.string()}}), "Files over 100 MB aren't supported");

  unlock_with(app, 1);
  fs::resize_file(big, 104'857'600);
  const Json stored = app.ok("doc_store", {{"path", big.string()}});
  EXPECT_EQ(stored["size"], 104'857'600);
  EXPECT_EQ(fs::file_size(app.data_dir / "docs" / (stored["blob_id"].get<std::string>() + ".bin")),
            104'857'640u);
}

TEST(Documents, StoresOnlyRegularFiles) {
  TestApp app;
  unlock_with(app, 1);
  const fs::path fifo = app.temp.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(app.error("doc_store", {{"path", fifo.string()}}), "Only regular files can be stored");
  EXPECT_EQ(app.error("doc_store", {{"path", app.temp.path().string()}}),
            "Only regular files can be stored");
  EXPECT_EQ(app.error("doc_store", {{"path", (app.temp.path() / "missing.pdf").string()}}),
            "No such file or directory");
}

TEST(Documents, LockedVaultAnswersLockedAfterTheFileChecks) {
  TestApp app;
  unlock_with(app, 1);
  const fs::path src = app.temp.path() / "a.txt";
  write_text(src, "hello");
  const std::string id = app.ok("doc_store", {{"path", src.string()}})["blob_id"];
  lock(app);
  const std::string dest = (app.temp.path() / "out.txt").string();
  EXPECT_EQ(app.error("doc_store", {{"path", src.string()}}), "locked");
  EXPECT_EQ(app.error("doc_export", {{"blobId", id}, {"dest", dest}}), "locked");
  EXPECT_EQ(app.error("doc_open", {{"blobId", id}, {"fileName", "a.txt"}}), "locked");
  const std::string gone = crypto::uuid_v4();
  EXPECT_EQ(app.error("doc_export", {{"blobId", gone}, {"dest", dest}}),
            "No such file or directory");
  EXPECT_TRUE(app.ok("doc_delete", {{"blobId", id}}).is_null());  // needs no key
  EXPECT_TRUE(app.ok("doc_delete", {{"blobId", id}}).is_null());  // already gone
  EXPECT_FALSE(fs::exists(dest));
}

TEST(Documents, ADamagedBlobOrAnotherKeyFailsToOpen) {
  TestApp app;
  unlock_with(app, 1);
  const fs::path src = app.temp.path() / "a.txt";
  write_text(src, "family papers");
  const std::string id = app.ok("doc_store", {{"path", src.string()}})["blob_id"];
  const fs::path blob = app.data_dir / "docs" / (id + ".bin");
  const std::string dest = (app.temp.path() / "out.txt").string();
  const std::string sealed = read_text(blob);

  unlock_with(app, 2);
  EXPECT_EQ(app.error("doc_export", {{"blobId", id}, {"dest", dest}}),
            "decryption failed (wrong key or corrupted data)");
  unlock_with(app, 1);
  std::string changed = sealed;
  changed[30] ^= 0x20;
  write_text(blob, changed);
  EXPECT_EQ(app.error("doc_export", {{"blobId", id}, {"dest", dest}}),
            "decryption failed (wrong key or corrupted data)");
  write_text(blob, sealed.substr(0, 39));
  EXPECT_EQ(app.error("doc_open", {{"blobId", id}, {"fileName", "a.txt"}}), "ciphertext too short");
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_TRUE(app.opener.opened.empty());
}

// The tag is checked only after the last chunk is decrypted, so a damaged blob has already
// produced most of its plaintext by then: none of it may carry the destination's name.
TEST(Documents, ATamperedBlobLeavesTheDestinationAsItWas) {
  TestApp app;
  unlock_with(app, 1);
  const fs::path src = app.temp.path() / "big.bin";
  std::string content(9 << 20, 'x');  // three chunks of the stream
  for (std::size_t i = 0; i < content.size(); i += 4096) content[i] = static_cast<char>(i >> 12);
  write_text(src, content);
  const std::string id = app.ok("doc_store", {{"path", src.string()}})["blob_id"];
  const fs::path blob = app.data_dir / "docs" / (id + ".bin");
  const std::string sealed = read_text(blob);
  const fs::path out_dir = app.temp.path() / "out";
  fs::create_directory(out_dir);
  const fs::path fresh = out_dir / "fresh.bin", existing = out_dir / "existing.bin";

  for (const std::size_t at : {std::size_t{30}, sealed.size() / 2, sealed.size() - 17,
                               sealed.size() - 1}) {
    SCOPED_TRACE(at);
    std::string changed = sealed;
    changed[at] ^= 0x01;
    write_text(blob, changed);
    write_text(existing, "kept");
    for (const fs::path& dest : {fresh, existing}) {
      EXPECT_EQ(app.error("doc_export", {{"blobId", id}, {"dest", dest.string()}}),
                "decryption failed (wrong key or corrupted data)");
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(read_text(existing), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(out_dir), fs::directory_iterator()), 1);
  }

  write_text(blob, sealed);
  app.ok("doc_export", {{"blobId", id}, {"dest", existing.string()}});
  EXPECT_TRUE(read_text(existing) == content);
  EXPECT_EQ(std::distance(fs::directory_iterator(out_dir), fs::directory_iterator()), 1);
}

TEST(Documents, CopyNamesCannotLeaveTheirFolder) {
  TestApp app;
  unlock_with(app, 1);
  const fs::path src = app.temp.path() / "a.txt";
  write_text(src, "x");
  const std::string id = app.ok("doc_store", {{"path", src.string()}})["blob_id"];
  struct Case {
    std::string file_name, copy;
  };
  const Case cases[] = {
      {"reports/2025/tax.pdf", "tax.pdf"},
      {"", "document"},
      {"..", "document"},
      {"../", "document"},
      {"..\\..\\evil.sh", "evil.sh"},
      {"C:notes.txt", "notes.txt"},
      {"/etc/passwd", "passwd"},
      {std::string("a\0b", 3), "a_b"},
  };
  for (const auto& c : cases) {
    app.opener.opened.clear();
    app.ok("doc_open", {{"blobId", id}, {"fileName", c.file_name}});
    ASSERT_EQ(app.opener.opened.size(), 1u);
    const fs::path copy = app.opener.opened[0];
    EXPECT_EQ(copy.filename(), c.copy) << c.file_name;
    EXPECT_EQ(copy.parent_path().parent_path(), app.data_dir / "tmp") << c.file_name;
    EXPECT_EQ(read_text(copy), "x");
  }
}

TEST(Documents, BlobIdsAreHexDigitsAndHyphensOnly) {
  TestApp app;
  unlock_with(app, 1);
  for (const std::string bad : {"", "../brisvale", "a.b", "a/b", "abc g", "abc\\d"}) {
    EXPECT_EQ(app.error("doc_delete", {{"blobId", bad}}), "invalid blob id") << bad;
    EXPECT_EQ(app.error("doc_export", {{"blobId", bad}, {"dest", "/tmp/x"}}), "invalid blob id");
  }
}

TEST(Documents, DeleteReportsARealFailure) {
  TestApp app;
  const std::string id = crypto::uuid_v4();
  fs::create_directories(app.data_dir / "docs" / (id + ".bin") / "inside");
  EXPECT_EQ(app.error("doc_delete", {{"blobId", id}}), "Is a directory");
}

TEST(Documents, ExportRefusesTheDataFolder) {
  TestApp app;
  unlock_with(app, 1);
  const fs::path src = app.temp.path() / "a.txt";
  write_text(src, "x");
  const std::string id = app.ok("doc_store", {{"path", src.string()}})["blob_id"];
  write_text(app.data_dir / "brisvale.db", "ledger");
  fs::create_directory_symlink(app.data_dir, app.temp.path() / "link");
  for (const fs::path& dest :
       {app.data_dir / "brisvale.db", app.data_dir / "docs" / "x.bin",
        app.temp.path() / "link" / "brisvale.db", app.data_dir / "new" / "f"}) {
    EXPECT_EQ(app.error("doc_export", {{"blobId", id}, {"dest", dest.string()}}),
              "Choose a place outside Brisvale's data folder")
        << dest;
  }
  EXPECT_EQ(read_text(app.data_dir / "brisvale.db"), "ledger");
  app.ok("doc_export",
         {{"blobId", id}, {"dest", (app.temp.path() / "com.brisvale.desktop2").string()}});
}

TEST(Documents, SurviveLockAndUnlockOfARealLedger) {
  TestApp app;
  testing::create_ledger(app);
  const fs::path src = app.temp.path() / "deed.pdf";
  write_text(src, binary_content());
  const std::string id = app.ok("doc_store", {{"path", src.string()}})["blob_id"];
  app.ok("doc_open", {{"blobId", id}, {"fileName", "deed.pdf"}});
  app.ok("vault_lock");
  EXPECT_FALSE(fs::exists(app.data_dir / "tmp"));
  const std::string dest = (app.temp.path() / "out.pdf").string();
  EXPECT_EQ(app.error("doc_export", {{"blobId", id}, {"dest", dest}}), "locked");
  app.ok("vault_unlock", {{"password", testing::kPassword}});
  app.ok("doc_export", {{"blobId", id}, {"dest", dest}});
  EXPECT_EQ(read_text(dest), binary_content());
}

TEST(Documents, StartUpClearsCopiesLeftByAClosedWindow) {
  testing::TempDir home;
  const fs::path tmp = home.path() / "com.brisvale.desktop" / "tmp";
  fs::create_directories(tmp / "f00d");
  write_text(tmp / "f00d" / "deed.pdf", "plain");
  testing::RecordingOpener opener;
  auto app = Application::setup(
      [&](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "XDG_DATA_HOME") return home.path().string();
        return std::nullopt;
      },
      opener, ServiceUrls::defaults());
  EXPECT_FALSE(fs::exists(tmp));
  // The program's state lives until the process ends; so does this one's background loop.
  app.release();
}

TEST(MimeForName, FollowsTheExtension) {
  struct Case {
    std::string name, mime;
  };
  const Case cases[] = {
      {"Policy.PDF", "application/pdf"},
      {"scan.png", "image/png"},
      {"photo.JPEG", "image/jpeg"},
      {"photo.jpg", "image/jpeg"},
      {"IMG_1.heic", "image/heic"},
      {"notes.txt", "text/plain"},
      {"a.doc", "application/msword"},
      {"a.xls", "application/vnd.ms-excel"},
      {"a.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".pdf", "application/octet-stream"},
      {"report.", "application/octet-stream"},
      {"archive.tar.gz", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"dir.pdf/", "application/pdf"},
      {"..", "application/octet-stream"},
      {"C:\\docs\\x.txt", "text/plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(documents::mime_for_name(c.name), c.mime) << c.name;
}

}  // namespace
}  // namespace brisvale
