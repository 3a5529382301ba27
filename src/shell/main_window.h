#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "state/context.h"
#include "shell/app_context.h"
#include "shell/bridge.h"
#include "shell/dialogs.h"

namespace brisvale::shell {

inline constexpr const char* kPageScheme = "brisvale";
inline constexpr const char* kPageRoot = "brisvale://app/";

struct WindowOptions {
  std::string invoke_key;
  std::filesystem::path data_dir;  // the web view keeps its storage in a folder inside it
  bool automation = false;         // lets WebKitWebDriver drive this window
  std::optional<DialogScript> dialog_script;
  Dispatch dispatch;  // hands the page's commands to their handlers
};

// The one window: a GTK window holding one web view that shows the embedded page and
// carries its requests to the bridge. Lives until the process ends.
class MainWindow {
 public:
  MainWindow(const AppContext& app, Context& ctx, WindowOptions options);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Loads the page and shows the window; closing it ends the main loop.
  void show();

 private:
  void set_icon_later();
  static void serve_asset(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);

  const AppContext& app_;
  Context& ctx_;
  WindowOptions options_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<DialogService> dialogs_;
  std::unique_ptr<Bridge> bridge_;
  // Counts the documents the view has shown; a reply meant for an earlier one is dropped.
  unsigned page_generation_ = 0;
};

}  // namespace brisvale::shell
