#include "app/setup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>

#include "support/test_context.h"

namespace fs = std::filesystem;

namespace brisvale {
namespace {

using testing::TempDir;

void write(const fs::path& p, const std::string& text = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

std::string read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DataDir, FollowsXdgDataHomeThenHome) {
  auto env = [](std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  };
  EXPECT_EQ(resolve_data_dir(env({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/a"}})),
            fs::path("/x/data/com.brisvale.desktop"));
  EXPECT_EQ(resolve_data_dir(env({{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/a"}})),
            fs::path("/home/a/.local/share/com.brisvale.desktop"));
  EXPECT_EQ(resolve_data_dir(env({{"HOME", "/home/a"}})),
            fs::path("/home/a/.local/share/com.brisvale.desktop"));
  EXPECT_THROW(resolve_data_dir(env({})), std::runtime_error);
}

// One start over a prepared data home: which files exist afterwards, and what was reported.
struct StartCase {
  const char* name;
  std::vector<std::string> former;   // files in the former product's folder
  std::vector<std::string> current;  // files already in the data directory
  std::vector<std::string> present;  // expected in the data directory afterwards
  std::vector<std::string> absent;   // expected not to be there
  bool reports_error = false;
};

class FormerData : public ::testing::TestWithParam<StartCase> {};

TEST_P(FormerData, Start) {
  const StartCase& c = GetParam();
  TempDir home;
  const fs::path data = home.path() / "com.brisvale.desktop";
  const fs::path former = home.path() / "com.tamsel.desk";
  for (const auto& f : c.former) write(former / f, "former:" + f);
  for (const auto& f : c.current) write(data / f, "current:" + f);
  fs::create_directories(data);

  auto error = migrate_former_data(data);
  EXPECT_EQ(error.has_value(), c.reports_error) << error.value_or("");
  for (const auto& f : c.present) EXPECT_TRUE(fs::exists(data / f)) << c.name << ": " << f;
  for (const auto& f : c.absent) EXPECT_FALSE(fs::exists(data / f)) << c.name << ": " << f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormerData,
    ::testing::Values(
        StartCase{"no former folder", {}, {}, {}, {".tamsel-migration-done", "brisvale.db"}},
        StartCase{"former ledger copied and renamed",
                  {"tamsel.db", "tamsel.json", "tamsel.db-journal", "docs/a.bin", "tmp/x.pdf",
                   "docs/tmp/y.pdf"},
                  {},
                  {"brisvale.db", "brisvale.json", "brisvale.db-journal", "docs/a.bin",
                   ".tamsel-migration-done"},
                  {"tamsel.db", "tamsel.json", "tamsel.db-journal", "tmp", "docs/tmp"}},
        StartCase{"former folder with one ledger file is ignored",
                  {"tamsel.db"},
                  {},
                  {},
                  {"tamsel.db", "brisvale.db", ".tamsel-migration-done"}},
        StartCase{"a current ledger means no copy",
                  {"tamsel.db", "tamsel.json", "docs/a.bin"},
                  {"brisvale.db", "brisvale.json"},
                  {".tamsel-migration-done"},
                  {"docs/a.bin", "tamsel.db"}},
        StartCase{"an old-named current ledger means no copy, only the renames",
                  {"tamsel.db", "tamsel.json", "docs/a.bin"},
                  {"tamsel.db", "tamsel.json"},
                  {"brisvale.db", "brisvale.json", ".tamsel-migration-done"},
                  {"docs/a.bin", "tamsel.db", "tamsel.json"}},
        StartCase{"marker present: former folder ignored",
                  {"tamsel.db", "tamsel.json"},
                  {".tamsel-migration-done"},
                  {},
                  {"brisvale.db", "tamsel.db"}},
        StartCase{"both names present: nothing moved",
                  {},
                  {"tamsel.db", "brisvale.db", "brisvale.json"},
                  {"tamsel.db", "brisvale.db"},
                  {}}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (auto& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST(FormerData, RenameNeverOverwritesAndKeepsTheNewerLedger) {
  TempDir home;
  const fs::path data = home.path() / "com.brisvale.desktop";
  write(data / "tamsel.db", "old");
  write(data / "brisvale.db", "new");
  write(data / "tamsel.json", "oldkey");
  EXPECT_FALSE(migrate_former_data(data).has_value());
  EXPECT_EQ(read(data / "brisvale.db"), "new");
  EXPECT_EQ(read(data / "tamsel.db"), "old");
  EXPECT_EQ(read(data / "brisvale.json"), "oldkey");
}

TEST(FormerData, JournalOfTheNewNameIsNeverReplaced) {
  TempDir home;
  const fs::path data = home.path() / "com.brisvale.desktop";
  write(data / "tamsel.db", "old");
  write(data / "tamsel.db-journal", "oldjournal");
  write(data / "brisvale.db-journal", "stray");
  migrate_former_data(data);
  EXPECT_EQ(read(data / "brisvale.db"), "old");
  EXPECT_EQ(read(data / "brisvale.db-journal"), "stray");
}

TEST(FormerData, FailedCopyIsReportedAndRetriedNextStart) {
  TempDir home;
  const fs::path data = home.path() / "com.brisvale.desktop";
  const fs::path former = home.path() / "com.tamsel.desk";
  write(former / "tamsel.db");
  write(former / "tamsel.json");
  write(former / "docs" / "a.bin");
  // A file where the copy needs a folder makes it fail, whoever runs the test.
  write(data / "docs", "in the way");
  auto error = migrate_former_data(data);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->rfind("Couldn't copy your Tamsel data: ", 0), 0u) << *error;
  EXPECT_FALSE(fs::exists(data / ".tamsel-migration-done"));
  EXPECT_FALSE(fs::exists(data / "brisvale.db"));

  fs::remove(data / "docs");
  EXPECT_FALSE(migrate_former_data(data).has_value());
  EXPECT_TRUE(fs::exists(data / "brisvale.db"));
  EXPECT_TRUE(fs::exists(data / "docs" / "a.bin"));
}

TEST(Setup, MakesTheDataDirectoryAndRefusesAnUnusableOne) {
  TempDir home;
  testing::RecordingOpener opener;
  auto env = [&](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "XDG_DATA_HOME") return (home.path() / "a" / "b").string();
    return std::nullopt;
  };
  auto app = Application::setup(env, opener, ServiceUrls::defaults());
  EXPECT_TRUE(fs::is_directory(home.path() / "a" / "b" / "com.brisvale.desktop"));
  EXPECT_EQ(app->state().data_dir, home.path() / "a" / "b" / "com.brisvale.desktop");

  write(home.path() / "file");
  auto blocked = [&](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "XDG_DATA_HOME") return (home.path() / "file").string();
    return std::nullopt;
  };
  EXPECT_THROW(Application::setup(blocked, opener, ServiceUrls::defaults()), std::runtime_error);
}

// A second start on a data folder in use, here while the first is part-way through a restore,
// stops before it reads or tidies anything, and names the first so its window can come forward.
TEST(Setup, ASecondStartOnAFolderInUseTouchesNothing) {
  TempDir home;
  testing::RecordingOpener opener;
  auto env = [&](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "XDG_DATA_HOME") return home.path().string();
    return std::nullopt;
  };
  auto first = Application::setup(env, opener, ServiceUrls::defaults());
  const fs::path data = first->state().data_dir;
  // What the first copy's restore has under way, all of it older than the second start.
  const std::vector<fs::path> under_way = {
      data / "backups" / "staging-0b7c5c7e-6a0e-4f0e-9d5c-1f6f0b6f7a11" / "brisvale.db",
      data / "backups" / "pre-restore-20260101-000000" / "brisvale.json",
      data / ".ledger-swap.json",
      data / ".ledger-swap.json.tmp",
      data / "brisvale.json.tmp",
      data / "tmp" / "open" / "statement.pdf",
  };
  for (const auto& p : under_way) write(p, "in use");
  write(data / "brisvale.db", "ledger");
  const auto before = fs::file_time_type::clock::now();
  while (fs::file_time_type::clock::now() == before) {
  }

  try {
    Application::setup(env, opener, ServiceUrls::defaults());
    FAIL() << "a second copy started on a folder in use";
  } catch (const AnotherInstance& e) {
    EXPECT_EQ(e.holder, ::getpid());
  }
  for (const auto& p : under_way) EXPECT_EQ(read(p), "in use") << p;
  EXPECT_EQ(read(data / "brisvale.db"), "ledger");
  EXPECT_FALSE(fs::exists(data / ".tamsel-migration-done"));

  // Once the first copy has ended, the folder is free again.
  first.reset();
  fs::remove(data / ".ledger-swap.json");
  EXPECT_NO_THROW(Application::setup(env, opener, ServiceUrls::defaults()));
}

}  // namespace
}  // namespace brisvale
