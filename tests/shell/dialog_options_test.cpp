#include "shell/dialog_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/command_error.h"
#include "support/test_context.h"

namespace brisvale::shell {
namespace {

TEST(DialogOptions, ReadsTheOptionsThePagePasses) {
  const Json args = {{"options",
                      {{"multiple", false},
                       {"title", "Choose a document to encrypt"},
                       {"filters", {{{"name", "Brisvale backup"}, {"extensions", {"zip"}}}}},
                       {"defaultPath", "brisvale-backup-2026-04-01.zip"}}}};
  const FileDialogOptions o = read_file_dialog_options("save", args);
  EXPECT_EQ(o.title, "Choose a document to encrypt");
  EXPECT_FALSE(o.multiple);
  EXPECT_FALSE(o.directory);
  ASSERT_EQ(o.filters.size(), 1u);
  EXPECT_EQ(o.filters[0].name, "Brisvale backup");
  EXPECT_EQ(o.filters[0].extensions, std::vector<std::string>{"zip"});
  EXPECT_EQ(o.default_path, "brisvale-backup-2026-04-01.zip");

  const FileDialogOptions empty = read_file_dialog_options("open", {{"options", Json::object()}});
  EXPECT_TRUE(empty.title.empty());
  EXPECT_TRUE(empty.filters.empty());
}

TEST(DialogOptions, RefusesMalformedOptionsWithTheArgumentText) {
  try {
    read_file_dialog_options("open", Json::object());
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_STREQ(e.what(),
                 "invalid args `options` for command `open`: command open missing required key "
                 "options");
  }
  EXPECT_THROW(read_file_dialog_options("open", {{"options", {{"title", 5}}}}), CommandError);
  EXPECT_THROW(read_file_dialog_options("save", {{"options", "x"}}), CommandError);
  EXPECT_THROW(read_message_options({{"title", "no message"}}), CommandError);
  const MessageOptions m = read_message_options({{"message", "Saved"}, {"kind", "error"}});
  EXPECT_EQ(m.message, "Saved");
  EXPECT_EQ(m.kind, "error");
}

TEST(DialogOptions, MatchesExtensionsInAnyCase) {
  EXPECT_EQ(extension_pattern("pdf"), "*.[pP][dD][fF]");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(extension_pattern("mp3"), "*.[mM][pP]3");
  EXPECT_EQ(extension_pattern("*"), "*");
}

TEST(DialogScript, AnswersInOrderThenCancels) {
  testing::TempDir dir;
  const auto file = dir.path() / "answers.json";
  std::ofstream(file) << R"(["/tmp/a.zip", null, ["/x", "/y"]])";
  DialogScript script = DialogScript::load(file);
  EXPECT_EQ(script.next(), "/tmp/a.zip");
  EXPECT_TRUE(script.next().is_null());
  EXPECT_EQ(script.next(), Json({"/x", "/y"}));
  EXPECT_TRUE(script.next().is_null());

  std::ofstream(dir.path() / "object.json") << R"({"a": 1})";
  EXPECT_THROW(DialogScript::load(dir.path() / "object.json"), std::runtime_error);
  EXPECT_THROW(DialogScript::load(dir.path() / "missing.json"), std::runtime_error);
}

}  // namespace
}  // namespace brisvale::shell
