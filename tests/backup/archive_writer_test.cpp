#include "backup/archive_writer.h"
#include "backup/archive_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "core/command_error.h"
#include "backup/cloud_backup.h"
#include "backup/records.h"
#include "fixtures.h"
#include "ledger/settings.h"
#include "support/test_context.h"

namespace brisvale::backup {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

std::uint32_t u16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
std::uint32_t u32(const std::string& s, std::size_t at) {
  return u16(s, at) | u16(s, at + 2) << 16;
}

// What the archive says about one entry, from its local header and its central record.
struct RawEntry {
  std::string name;
  std::uint32_t flags, method, time, date, crc, compressed, size, local_extra;
  std::uint32_t made_by, central_extra, comment, external;
  std::string data;  // as stored
};

std::vector<RawEntry> raw_entries(const std::string& zip) {
  std::vector<RawEntry> out;
  std::size_t at = 0;
  while (u32(zip, at) == 0x04034b50) {
    RawEntry e{};
    e.flags = u16(zip, at + 6);
    e.method = u16(zip, at + 8);
    e.time = u16(zip, at + 10);
    e.date = u16(zip, at + 12);
    e.crc = u32(zip, at + 14);
    e.compressed = u32(zip, at + 18);
    e.size = u32(zip, at + 22);
    const auto name_len = u16(zip, at + 26);
    e.local_extra = u16(zip, at + 28);
    e.name = zip.substr(at + 30, name_len);
    const std::size_t data_at = at + 30 + name_len + e.local_extra;
    e.data = zip.substr(data_at, e.compressed);
    at = data_at + e.compressed;
    out.push_back(e);
  }
  for (auto& e : out) {
    EXPECT_EQ(u32(zip, at), 0x02014b50u) << "central record of " << e.name;
    e.made_by = u16(zip, at + 4);
    const auto name_len = u16(zip, at + 28);
    e.central_extra = u16(zip, at + 30);
    e.comment = u16(zip, at + 32);
    e.external = u32(zip, at + 38);
    at += 46 + name_len + e.central_extra + e.comment;
  }
  EXPECT_EQ(u32(zip, at), 0x06054b50u);
  EXPECT_EQ(u16(zip, at + 20), 0u) << "archive comment";
  return out;
}

// An entry's bytes as libzip reads them back (decompressed, CRC-32 checked).
std::string entry_bytes(const fs::path& zip, zip_uint64_t index) {
  int err = 0;
  zip_t* za = zip_open(zip.c_str(), ZIP_RDONLY, &err);
  zip_stat_t st;
  zip_stat_index(za, index, 0, &st);
  std::string out(st.size, '\0');
  zip_file_t* f = zip_fopen_index(za, index, 0);
  EXPECT_EQ(zip_fread(f, out.data(), out.size()), static_cast<zip_int64_t>(out.size()));
  char more;
  EXPECT_EQ(zip_fread(f, &more, 1), 0);  // end reached: the CRC-32 was checked
  zip_fclose(f);
  zip_discard(za);
  return out;
}

class ArchiveWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(app.data_dir / "brisvale.json", testing::key_file_text());
    write_file(app.data_dir / "brisvale.db", testing::encrypted_looking(20000));
    testing::open_fake_ledger(*app.state, app.temp.path() / "fake.sqlite", testing::kFakeSchema);
  }
  std::optional<std::string> setting(const std::string& key) {
    return app.state->with_db(
        [&](const ledger::Connection& db) { return ledger::get_setting(db, key); });
  }

  testing::TestApp app;
};

TEST_F(ArchiveWriter, WritesTheFixedEntriesWithFixedAttributes) {
  write_file(app.data_dir / "docs" / "0b8f.bin", "stored document bytes");
  const fs::path dest = app.temp.path() / "out" / "nested" / "b.zip";
  WrittenArchive written = write_archive(*app.state, dest, false);

  const std::string zip = read_file(dest);
  EXPECT_EQ(written.size, zip.size());
  EXPECT_EQ(written.seq, 7);
  EXPECT_FALSE(fs::exists(dest.string() + ".part"));
  auto entries = raw_entries(zip);
  ASSERT_EQ(entries.size(), 4u);
  const char* names[] = {"manifest.json", "brisvale.json", "brisvale.db", "docs/0b8f.bin"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.name, names[i]);
    EXPECT_EQ(e.method, i < 3 ? 8u : 0u);  // deflate, then stored documents
    EXPECT_EQ(e.flags, 0u);                // no data descriptor, no encryption, ASCII name
    EXPECT_EQ(e.time, 0u);
    EXPECT_EQ(e.date, 0x21u);
    EXPECT_EQ(e.local_extra, 0u);
    EXPECT_EQ(e.central_extra, 0u);
    EXPECT_EQ(e.comment, 0u);
    EXPECT_EQ(e.made_by >> 8, 3u);  // Unix
    EXPECT_EQ(e.external, 0100644u << 16);
  }
  const std::string expected[] = {"", testing::key_file_text(),
                                  read_file(app.data_dir / "brisvale.db"), "stored document bytes"};
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const auto& e = entries[i];
    EXPECT_EQ(entry_bytes(dest, i), expected[i]) << e.name;
    if (e.method == 0) EXPECT_EQ(e.data, expected[i]);
  }

  const std::string manifest = entry_bytes(dest, 0);
  EXPECT_EQ(manifest, manifest_text(written.manifest));
  EXPECT_EQ(manifest.back(), '}');
  const Manifest m = *parse_manifest(manifest);
  EXPECT_EQ(m.app_version, "0.2.0");
  EXPECT_EQ(m.schema, 9);
  EXPECT_EQ(m.members, 2);
  EXPECT_EQ(m.transactions, 3);
  EXPECT_EQ(m.holdings, 1 + 2);
  EXPECT_EQ(m.created_at.substr(m.created_at.size() - 6), "+00:00");
}

TEST_F(ArchiveWriter, TakesOnlyDocumentsEndingInBin) {
  for (const char* name : {"a.bin", ".bin", "a.BIN", "a.bin.tmp", "notes.txt"}) {
    write_file(app.data_dir / "docs" / name, name);
  }
  const fs::path dest = app.temp.path() / "b.zip";
  write_archive(*app.state, dest, false);
  std::set<std::string> names;
  for (const auto& e : raw_entries(read_file(dest))) names.insert(e.name);
  EXPECT_EQ(names, (std::set<std::string>{"manifest.json", "brisvale.json", "brisvale.db",
                                          "docs/a.bin", "docs/.bin"}));
}

TEST_F(ArchiveWriter, WithoutDocsFolderWritesThreeEntries) {
  const fs::path dest = app.temp.path() / "b.zip";
  write_archive(*app.state, dest, false);
  EXPECT_EQ(raw_entries(read_file(dest)).size(), 3u);
}

TEST_F(ArchiveWriter, LockedVaultCreatesNothing) {
  app.state->db.with([](std::optional<ledger::Connection>& c) { c.reset(); });
  const fs::path dest = app.temp.path() / "new-folder" / "b.zip";
  try {
    write_archive(*app.state, dest, true);
    FAIL() << "wrote while locked";
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "locked");
  }
  EXPECT_FALSE(fs::exists(dest.parent_path()));
}

TEST_F(ArchiveWriter, MissingKeyFileLeavesNoPartAndKeepsTheEarlierArchive) {
  const fs::path dest = app.temp.path() / "b.zip";
  write_file(dest, "earlier archive");
  fs::remove(app.data_dir / "brisvale.json");
  try {
    write_archive(*app.state, dest, true);
    FAIL() << "wrote without a key file";
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(), "No such file or directory");
  }
  EXPECT_FALSE(fs::exists(dest.string() + ".part"));
  EXPECT_EQ(read_file(dest), "earlier archive");
  EXPECT_FALSE(setting("last_backup_at").has_value());
}

TEST_F(ArchiveWriter, RecordsTheBackupTimeOnlyWhenAsked) {
  const fs::path dest = app.temp.path() / "b.zip";
  write_archive(*app.state, dest, false);
  EXPECT_FALSE(setting("last_backup_at").has_value());
  WrittenArchive written = write_archive(*app.state, dest, true);
  ASSERT_TRUE(setting("last_backup_at").has_value());
  EXPECT_GE(*setting("last_backup_at"), written.manifest.created_at);
}

TEST_F(ArchiveWriter, MissingCountsAndCounterAreZero) {
  app.state->with_db([](const ledger::Connection& db) {
    sqlite3_exec(db.get(), "DROP TABLE assets; DELETE FROM backup_state;", nullptr, nullptr,
                 nullptr);
  });
  WrittenArchive written = write_archive(*app.state, app.temp.path() / "b.zip", false);
  EXPECT_EQ(written.seq, 0);
  EXPECT_EQ(written.manifest.holdings, 2);
}

TEST(ComputerName, TrimsAndFallsBackToTheHostName) {
  const char* saved_c = std::getenv("COMPUTERNAME");
  const char* saved_h = std::getenv("HOSTNAME");
  std::string keep_c = saved_c ? saved_c : "", keep_h = saved_h ? saved_h : "";
  setenv("COMPUTERNAME", " \t Study PC \u00a0", 1);
  EXPECT_EQ(manifest_computer_name(), "Study PC");
  setenv("COMPUTERNAME", "   ", 1);
  setenv("HOSTNAME", " box ", 1);
  EXPECT_EQ(manifest_computer_name(), "box");
  unsetenv("HOSTNAME");
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(manifest_computer_name(), host[0] ? std::string(host) : "This computer");
  saved_c ? setenv("COMPUTERNAME", keep_c.c_str(), 1) : unsetenv("COMPUTERNAME");
  saved_h ? setenv("HOSTNAME", keep_h.c_str(), 1) : unsetenv("HOSTNAME");
}

TEST_F(ArchiveWriter, BackupLocalRefusesTheDataFolderAndAnswersTheSize) {
  for (const fs::path& dest : {app.data_dir / "brisvale.db", app.data_dir / "backups" / "x.zip",
                               app.data_dir / ".." / fs::path(app.data_dir).filename() / "y.zip"}) {
    EXPECT_EQ(app.error("backup_local", {{"dest", dest.string()}}),
              "Choose a place outside Brisvale's data folder for the backup")
        << dest;
  }
  const fs::path dest = app.temp.path() / "family.zip";
  const Json size = app.ok("backup_local", {{"dest", dest.string()}});
  EXPECT_EQ(size.get<std::uint64_t>(), fs::file_size(dest));
  EXPECT_TRUE(setting("last_backup_at").has_value());
}

TEST_F(ArchiveWriter, BackupLocalWritesOnlyToARegularFileNamedInFull) {
  const fs::path dir = app.temp.path();
  write_file(dir / "target.zip", "x");
  fs::create_symlink(dir / "target.zip", dir / "link.zip");
  ASSERT_EQ(::mkfifo((dir / "pipe.zip").c_str(), 0600), 0);
  const std::string not_a_file = "A backup can only be saved as a file. Choose another name for it";
  const std::string choose = "Choose a folder and a file name for the backup";
  const struct {
    std::string dest;
    std::string error;
  } cases[] = {
      {"", choose},
      {"family.zip", choose},  // relative: it would land in the working folder
      {(dir / "sub" / "").string(), choose},
      {"/dev/null", not_a_file},
      {(dir / "pipe.zip").string(), not_a_file},
      {(dir / "link.zip").string(), not_a_file},
      {dir.string(), not_a_file},
      {(dir / "nul.zip").string() + std::string("\0.txt", 5),
       "invalid args `dest` for command `backup_local`: the path holds a NUL character"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app.error("backup_local", {{"dest", c.dest}}), c.error) << c.dest;
  }
  EXPECT_FALSE(fs::exists("family.zip.part"));
  EXPECT_FALSE(fs::exists(".part"));
  EXPECT_FALSE(fs::exists(dir / "nul.zip"));
  EXPECT_EQ(read_file(dir / "target.zip"), "x");  // the link's target is untouched

  // An existing regular file is replaced by the archive.
  app.ok("backup_local", {{"dest", (dir / "target.zip").string()}});
  EXPECT_NO_THROW(read_backup_archive(dir / "target.zip"));
}

TEST_F(ArchiveWriter, PathsHoldingANulCharacterAreRefusedByEveryFileCommand) {
  const std::string cut = (app.temp.path() / "a.zip").string() + std::string("\0b", 2);
  for (const auto& [command, key] : std::vector<std::pair<std::string, std::string>>{
           {"restore_local", "src"}, {"doc_store", "path"}, {"doc_export", "dest"}}) {
    Json args = {{"blobId", "0123456789abcdef0123456789abcdef"}, {"fileName", "a.pdf"}};
    args[key] = cut;
    EXPECT_EQ(app.error(command, args), "invalid args `" + key + "` for command `" + command +
                                            "`: the path holds a NUL character");
  }
  EXPECT_FALSE(fs::exists(app.temp.path() / "a.zip"));
}

}  // namespace
}  // namespace brisvale::backup

#include <sys/resource.h>

namespace brisvale::backup {
namespace {

TEST_F(ArchiveWriter, ManyDocumentsDoNotRunOutOfFileHandles) {
  for (int i = 0; i < 600; ++i) {
    write_file(app.data_dir / "docs" / (std::to_string(i) + ".bin"), std::to_string(i));
  }
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit low = saved;
  low.rlim_cur = 256;
  setrlimit(RLIMIT_NOFILE, &low);
  const fs::path dest = app.temp.path() / "many.zip";
  std::string error;
  try {
    write_archive(*app.state, dest, false);
  } catch (const CommandError& e) {
    error = e.what();
  }
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(error, "");
  EXPECT_EQ(raw_entries(read_file(dest)).size(), 603u);
}

}  // namespace
}  // namespace brisvale::backup
