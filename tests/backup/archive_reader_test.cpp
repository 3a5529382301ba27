#include "backup/archive_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/command_error.h"
#include "backup/archive_names.h"
#include "fixtures.h"
#include "support/test_context.h"

namespace brisvale::backup {
namespace {

namespace fs = std::filesystem;
using testing::encrypted_looking;
using testing::good_items;
using testing::key_file_text;
using testing::kPlainHeader;
using testing::make_zip;
using testing::ZipItem;

constexpr const char* kPass = "";
constexpr const char* kNotBackup = "That file isn't a Brisvale backup";
constexpr const char* kPlainDb =
    "That backup's database is empty or not encrypted, so it can't be restored";
constexpr const char* kNewer =
    "That backup was made by a newer version of Brisvale. Update the app, then restore it.";

std::string manifest_with_schema(const std::string& schema) {
  return R"({"app_version":"0.2.0","schema":)" + schema +
         R"(,"created_at":"t","computer":"c","members":0,"transactions":0,"holdings":0})";
}

std::string judge(const std::filesystem::path& path) {
  try {
    read_backup_archive(path);
    return kPass;
  } catch (const CommandError& e) {
    return e.what();
  }
}

TEST(ArchiveReader, JudgesArchivesByTheirEntries) {
  const std::string db = encrypted_looking(64);
  const std::string key = key_file_text();
  struct Case {
    const char* what;
    std::vector<ZipItem> items;
    const char* answer;
  } cases[] = {
      {"current names", good_items(), kPass},
      {"former product's names", {{"tamsel.json", key}, {"tamsel.db", db}}, kPass},
      {"no entries", {}, kNotBackup},
      {"only documents", {{"docs/a.bin", "x", true}}, kNotBackup},
      {"no key file", {{"brisvale.db", db}}, kNotBackup},
      {"no database", {{"brisvale.json", key}}, kNotBackup},
      {"unreadable key file", {{"brisvale.json", "{}"}, {"brisvale.db", db}}, kNotBackup},
      {"names in another case", {{"Brisvale.json", key}, {"Brisvale.db", db}}, kNotBackup},
      {"key file inside a folder", {{"docs/brisvale.json", key}, {"brisvale.db", db}}, kNotBackup},
      {"plain database",
       {{"brisvale.json", key}, {"brisvale.db", kPlainHeader + "rest"}},
       kPlainDb},
      {"empty database", {{"brisvale.json", key}, {"brisvale.db", ""}}, kPlainDb},
      {"15-byte database", {{"brisvale.json", key}, {"brisvale.db", db.substr(0, 15)}}, kPlainDb},
      {"16-byte database", {{"brisvale.json", key}, {"brisvale.db", db.substr(0, 16)}}, kPass},
      {"plain database, no key file", {{"brisvale.db", kPlainHeader}}, kNotBackup},
      {"schema 10", good_items({{"manifest.json", manifest_with_schema("10")}}), kPass},
      {"schema -3", good_items({{"manifest.json", manifest_with_schema("-3")}}), kPass},
      {"schema 11", good_items({{"manifest.json", manifest_with_schema("11")}}), kNewer},
      {"schema as text", good_items({{"manifest.json", manifest_with_schema("\"11\"")}}), kPass},
      {"manifest not JSON", good_items({{"manifest.json", "nope"}}), kPass},
      {"database judged before version",
       {{"manifest.json", manifest_with_schema("11")}, {"brisvale.json", key}, {"brisvale.db", ""}},
       kPlainDb},
      {"later plain database wins",
       {{"brisvale.json", key}, {"tamsel.db", db}, {"brisvale.db", kPlainHeader}},
       kPlainDb},
      {"later bad key file wins",
       {{"brisvale.json", key}, {"tamsel.json", "[]"}, {"brisvale.db", db}},
       kNotBackup},
      {"later bad manifest forgets the newer schema",
       good_items({{"manifest.json", manifest_with_schema("11")}, {"manifest.json", "x"}}), kPass},
      {"encrypted unrelated entry", good_items({{"notes.txt", "hi", false, true}}), kNotBackup},
      {"oversized key file",
       {{"brisvale.json", key + std::string(2 << 20, ' ')}, {"brisvale.db", db}},
       kNotBackup},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const auto path = dir.path() / "a.zip";
    make_zip(path, c.items);
    EXPECT_EQ(judge(path), c.answer) << c.what;
  }
}

TEST(ArchiveReader, AnswersTheManifestWhenThereIsOne) {
  testing::TempDir dir;
  make_zip(dir.path() / "a.zip", good_items({{"manifest.json", manifest_with_schema("8")}}));
  make_zip(dir.path() / "b.zip", good_items());
  EXPECT_EQ(read_backup_archive(dir.path() / "a.zip")->schema, 8);
  EXPECT_FALSE(read_backup_archive(dir.path() / "b.zip").has_value());
}

TEST(ArchiveReader, FilesThatAreNoZipOrNoFile) {
  testing::TempDir dir;
  testing::write_file(dir.path() / "notes.txt", "just some text\n");
  EXPECT_EQ(judge(dir.path() / "notes.txt"), kNotBackup);
  EXPECT_EQ(judge(dir.path() / "missing.zip"), "No such file or directory");
  // Not a regular file: refused at once, without waiting on a FIFO that nobody writes.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.zip").c_str(), 0600), 0);
  for (const fs::path& odd : {dir.path(), dir.path() / "pipe.zip", fs::path("/dev/null")}) {
    EXPECT_EQ(judge(odd), kNotBackup) << odd;
  }
}

TEST(ArchiveReader, ALinkInPlaceOfTheDatabaseOrKeyFileIsNoBackup) {
  testing::TempDir dir;
  // Each link carries bytes that would pass as the real entry, so only its kind refuses it.
  for (const char* name : {"brisvale.db", "brisvale.json", "tamsel.db"}) {
    std::vector<ZipItem> items = good_items();
    ZipItem& target = current_entry_name(name) == "brisvale.db" ? items[1] : items[0];
    target.name = name;
    target.symlink = true;
    make_zip(dir.path() / "link.zip", items);
    EXPECT_EQ(judge(dir.path() / "link.zip"), kNotBackup) << name;
  }
}

}  // namespace
}  // namespace brisvale::backup
