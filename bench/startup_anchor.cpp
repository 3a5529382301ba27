// The yardstick for bench/startup.sh: a bare WebKitGTK window of the same size loading a small
// lock-screen-like page (system fonts, no script of its own), judged settled by the same probe
// the program injects.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>

#include "shell/startup_probe.h"

namespace {

constexpr const char* kPage = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>Anchor</title>
<style>
  body { margin: 0; font: 14px system-ui, sans-serif; background: #f7f6f3; color: #1d1c1a; }
  main { display: flex; min-height: 100vh; align-items: center; justify-content: center; }
  form { width: 400px; padding: 32px; background: #fff; border-radius: 12px;
         box-shadow: 0 1px 3px rgba(0,0,0,.1); display: flex; flex-direction: column; gap: 12px; }
  h1 { font-size: 22px; margin: 0; } p { margin: 0; color: #6b6862; }
  input, button { font: inherit; padding: 8px 10px; border-radius: 8px; border: 1px solid #d8d5cf; }
  button { background: #1d1c1a; color: #fff; }
</style></head>
<body><main><form>
  <h1>Set up your family ledger</h1>
  <p>Choose a password. It opens the ledger on this computer.</p>
  <label>Password <input type="password" autofocus></label>
  <label>Confirm password <input type="password"></label>
  <button type="button">Continue</button>
</form></main></body></html>)HTML";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  using namespace brisvale::shell;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* probe =
      webkit_user_script_new(kStartupProbeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, probe);
  webkit_user_script_unref(probe);
  webkit_user_content_manager_register_script_message_handler(content, kStartupProbeHandler);
  g_signal_connect(content, "script-message-received::startupProbe",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
                     std::cerr << kStartupProbeLine << std::endl;
                   }),
                   nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1380, 900);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
