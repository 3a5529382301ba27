#include "shell/bridge.h"

#include <gtest/gtest.h>

#include <future>

#include "support/test_context.h"

namespace brisvale::shell {
namespace {

constexpr const char* kKey = "0123456789abcdefghij";

class BridgeTest : public ::testing::Test {
 protected:
  Reply send(const std::string& message) {
    auto promise = std::make_shared<std::promise<Reply>>();
    auto future = promise->get_future();
    auto answers = std::make_shared<int>(0);
    bridge.handle(message, [promise, answers](Reply r) {
      if ((*answers)++ == 0) promise->set_value(std::move(r));
    });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    return future.get();
  }
  Reply call(const std::string& cmd, Json args, const std::string& key = kKey) {
    return send(Json{{"cmd", cmd}, {"args", std::move(args)}, {"key", key}}.dump());
  }

  testing::TestApp app;
  Capability capability{.windows = {"main"},
                        .permissions = {"core:default", "dialog:allow-message", "dialog:allow-open",
                                        "dialog:allow-save"}};
  std::vector<std::string> dialogs_shown;
  Bridge bridge{kKey, "main", capability, app.context, dispatch,
                [this](std::string_view kind, const Json& args, Responder respond) {
                  dialogs_shown.push_back(std::string(kind));
                  respond(Reply::success(args));
                }};
};

TEST_F(BridgeTest, RoutesCommandsToTheDispatcher) {
  Reply status = call("vault_status", Json::object());
  ASSERT_TRUE(status.ok) << status.value;
  EXPECT_EQ(status.value["exists"], false);
  EXPECT_EQ(status.value["data_dir"], app.data_dir.string());

  Reply route = send(Json{{"cmd", "dev_route"}, {"key", kKey}}.dump());  // args left out
  ASSERT_TRUE(route.ok);
  EXPECT_TRUE(route.value.is_null());

  Reply missing = call("vault_unlock", Json::object());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value,
            "invalid args `password` for command `vault_unlock`: command vault_unlock missing "
            "required key password");
}

TEST_F(BridgeTest, RefusesWhatItMustNotRun) {
  struct Case {
    std::string message;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"not json", "invalid IPC request"},
      {"[1,2]", "invalid IPC request"},
      {R"({"cmd":"vault_status","args":{}})", "invalid IPC request"},
      {R"({"cmd":7,"args":{},"key":"0123456789abcdefghij"})", "invalid IPC request"},
      {R"({"cmd":"vault_status","args":{},"key":"0123456789abcdefghiJ"})", "invalid invoke key"},
      {R"({"cmd":"plugin:dialog|open","args":{},"key":""})", "invalid invoke key"},
      {R"({"cmd":"vault_status","args":[],"key":"0123456789abcdefghij"})",
       "invalid args for command `vault_status`: expected a JSON object"},
      {R"({"cmd":"dev_route","args":null,"key":"0123456789abcdefghij"})",
       "invalid args for command `dev_route`: expected a JSON object"},
      {R"({"cmd":"Vault_status","args":{},"key":"0123456789abcdefghij"})",
       "Command Vault_status not found"},
      {R"({"cmd":"vault_status ","args":{},"key":"0123456789abcdefghij"})",
       "Command vault_status  not found"},
      {R"({"cmd":"plugin:opener|open_url","args":{"url":"https://x"},"key":"0123456789abcdefghij"})",
       "Command plugin:opener|open_url not allowed"},
      {R"({"cmd":"plugin:dialog|confirm","args":{},"key":"0123456789abcdefghij"})",
       "Command plugin:dialog|confirm not allowed"},
      {R"({"cmd":"plugin:window|close","args":{},"key":"0123456789abcdefghij"})",
       "Command plugin:window|close not allowed"},
  };
  for (const auto& c : cases) {
    Reply r = send(c.message);
    EXPECT_FALSE(r.ok) << c.message;
    EXPECT_EQ(r.value, c.error) << c.message;
  }
  EXPECT_TRUE(dialogs_shown.empty());
}

TEST_F(BridgeTest, HandsGrantedDialogsToTheDialogService) {
  for (const std::string kind : {"open", "save", "message"}) {
    Reply r = call("plugin:dialog|" + kind, Json{{"options", {{"title", "T"}}}});
    ASSERT_TRUE(r.ok) << kind;
    EXPECT_EQ(r.value["options"]["title"], "T");
  }
  EXPECT_EQ(dialogs_shown, (std::vector<std::string>{"open", "save", "message"}));
}

TEST(BridgeReply, WrapsValuesAndErrorTexts) {
  EXPECT_EQ(reply_text(Reply::success(Json{{"b", 1}, {"a", nullptr}})),
            R"({"ok":true,"value":{"b":1,"a":null}})");
  EXPECT_EQ(reply_text(Reply::success(nullptr)), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_text(Reply::failure("Wrong \"password\"")),
            R"({"ok":false,"error":"Wrong \"password\""})");
}

}  // namespace
}  // namespace brisvale::shell
