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
#include "shell/idle_trim.h"

namespace brisvale::shell {

inline constexpr const char* kPageScheme = "brisvale";
inline constexpr const char* kPageRoot = "brisvale://app/";
// The query the page is loaded with after its process ended: the page then says the window
// had to be reloaded.
inline constexpr const char* kReloadedQuery = "reloaded=1";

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
  // Brings the window to the front (a second start on the same data folder asks for it).
  void present();

 private:
  void set_icon_later();
  // Arms the timer for an owed trim of the heap, unless it is armed already.
  void arm_trim();
  static void serve_asset(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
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
  // Reloads after the page's process ended, counted over a short span of time.
  static constexpr gint64 kReloadWindowUs = 60 * G_USEC_PER_SEC;
  static constexpr int kMaxReloadsInWindow = 3;
  static constexpr const char* kPageGaveUpHtml =
      "<!doctype html><meta charset=utf-8><body style='font-family:sans-serif;padding:40px'>"
      "<h2>Brisvale's window stopped working</h2><p>Its page ended several times in a row. "
      "Close the window and start Brisvale again.</p></body>";
  gint64 reload_window_start_ = 0;
  int reloads_in_window_ = 0;
  IdleTrim idle_trim_;
  guint trim_timer_ = 0;
};

}  // namespace brisvale::shell
