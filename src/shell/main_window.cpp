#include "shell/main_window.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <iostream>

#include "core/utf8.h"
#include "shell/bridge_script.h"
#include "shell/main_thread.h"
#include "shell/navigation.h"
#include "shell/print.h"
#include "shell/startup_probe.h"

namespace brisvale::shell {
namespace {

// One request of the page waiting for its reply. Completed on the main thread exactly once.
//
// The reply travels as text through WebKit's error-message path, which hands it to the page
// as a string and makes no script value in this process. A script value would have to be
// made in the script context WebKit lends with each message; WebKit drops that context after
// a few idle seconds and makes a new one, so a reply that took longer (a password change
// under load) would be built in a context WebKit had already let go, and that context would
// end whenever the reply ended. Nothing of the page's script world is held here now.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, const unsigned& generation)
      : reply_(webkit_script_message_reply_ref(reply)),
        generation_(generation),
        started_in_(generation) {}

  ~PendingReply() {
    if (reply_ == nullptr) return;
    // Never answered: hand the reference back to the main thread that owns it.
    post_to_main([reply = reply_] { webkit_script_message_reply_unref(reply); });
  }

  // `text` must be valid UTF-8 without NUL bytes: WebKit reads it as a C string.
  void complete(const std::string& text) {
    if (done_.exchange(true)) return;
    // A reply for a page that has since been replaced, or whose process has ended, goes
    // nowhere.
    if (generation_ == started_in_) {
      webkit_script_message_reply_return_error_message(reply_, text.c_str());
    }
    webkit_script_message_reply_unref(reply_);
    reply_ = nullptr;
  }

 private:
  WebKitScriptMessageReply* reply_;
  const unsigned& generation_;
  unsigned started_in_;
  std::atomic<bool> done_{false};
};

// The reply as it may travel: WebKit turns text that is not UTF-8 into no text at all, which
// it then takes for a value it never got.
std::string travelling_text(const Reply& reply) {
  std::string text = reply_text(reply);
  if (!is_valid_utf8(text) || text.find('\0') != std::string::npos) {
    text = reply_text(Reply::failure("The reply to this request could not be read"));
  }
  return text;
}

GdkPixbuf* load_icon(std::string_view svg) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("svg", nullptr);
  if (loader == nullptr) return nullptr;
  gdk_pixbuf_loader_set_size(loader, 256, 256);
  GdkPixbuf* icon = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(svg.data()), svg.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    icon = gdk_pixbuf_loader_get_pixbuf(loader);
    if (icon != nullptr) g_object_ref(icon);
  }
  g_object_unref(loader);
  return icon;
}

}  // namespace

MainWindow::MainWindow(const AppContext& app, Context& ctx, WindowOptions options)
    : app_(app), ctx_(ctx), options_(std::move(options)) {
  // Local storage and the rest of the page's own data survive restarts.
  const auto web_data = options_.data_dir / "webview";
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", web_data.c_str(), "base-cache-directory", (web_data / "cache").c_str(),
      nullptr);
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);

  webkit_web_context_register_uri_scheme(web_context, kPageScheme, serve_asset, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
  // Nothing is ever saved from the view to disk behind the user's back.
  g_signal_connect(web_context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     webkit_download_cancel(download);
                   }),
                   nullptr);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(
      bridge_script(options_.invoke_key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  if (g_getenv(kStartupProbeEnv) != nullptr) {
    WebKitUserScript* probe = webkit_user_script_new(
        kStartupProbeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, probe);
    webkit_user_script_unref(probe);
    webkit_user_content_manager_register_script_message_handler(content, kStartupProbeHandler);
    g_signal_connect(content,
                     (std::string("script-message-received::") + kStartupProbeHandler).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
                       std::cerr << kStartupProbeLine << std::endl;
                     }),
                     nullptr);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kIpcHandlerName,
                                                                         nullptr);
  g_signal_connect(content,
                   (std::string("script-message-with-reply-received::") + kIpcHandlerName).c_str(),
                   G_CALLBACK(on_message), this);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(web_context);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "print",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* print, gpointer self) {
                     auto* window = static_cast<MainWindow*>(self);
                     return handle_print(print, GTK_WINDOW(window->window_), *window->dialogs_);
                   }),
                   this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), app_.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), app_.window.width, app_.window.height);
  gtk_widget_set_size_request(GTK_WIDGET(view_), app_.window.min_width, app_.window.min_height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The web view hands over whole finished frames. On X11, GTK would first draw each of them into
  // a window-sized pixmap made for that frame and then copy it to the window, which halved the
  // frame rate of a full-screen page; drawn straight to the window they show as they are.
  // Other backends double-buffer on their own and ignore this.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(window_, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  // The web view covers the whole window: the window's own background, painted on the screen
  // just before each frame, could only flash under it.
  GtkCssProvider* no_background = gtk_css_provider_new();
  gtk_css_provider_load_from_data(no_background, "window { background: none; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_),
                                 GTK_STYLE_PROVIDER(no_background),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(no_background);
  // window.close() from the page, or WebDriver closing its browsing context.
  g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  dialogs_ =
      std::make_unique<DialogService>(GTK_WINDOW(window_), std::move(options_.dialog_script));
  if (options_.automation && dialogs_->scripted()) route_scripted_printing(view_, *dialogs_);
  bridge_ =
      std::make_unique<Bridge>(options_.invoke_key, app_.window.label, app_.capability, ctx_,
                               options_.dispatch,
                               [this](std::string_view kind, const Json& args, Responder respond) {
                                 dialogs_->show(kind, args, std::move(respond));
                               });
}

void MainWindow::show() {
  webkit_web_view_load_uri(view_, (std::string(kPageRoot) + app_.window.url).c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  set_icon_later();
}

void MainWindow::present() {
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
}

// Rendering the 256 px icon from its SVG takes tens of milliseconds; done on a worker, it no
// longer holds back the window and the page, and the icon arrives a moment after the window.
void MainWindow::set_icon_later() {
  GTask* task = g_task_new(window_, nullptr, +[](GObject* window, GAsyncResult* result, gpointer) {
    auto* icon = static_cast<GdkPixbuf*>(g_task_propagate_pointer(G_TASK(result), nullptr));
    if (icon == nullptr) return;
    gtk_window_set_default_icon(icon);
    gtk_window_set_icon(GTK_WINDOW(window), icon);
    g_object_unref(icon);
  }, nullptr);
  // The SVG lives in the program image for its whole run.
  g_task_set_task_data(task, const_cast<std::string_view*>(&app_.icon_svg), nullptr);
  g_task_run_in_thread(task, +[](GTask* task, gpointer, gpointer data, GCancellable*) {
    GdkPixbuf* icon = load_icon(*static_cast<const std::string_view*>(data));
    g_task_return_pointer(task, icon, icon != nullptr ? g_object_unref : nullptr);
  });
  g_object_unref(task);
}

void MainWindow::serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/" + self->app_.window.url;
  const std::string_view* body =
      uri.starts_with(kPageRoot) ? self->app_.assets.find(path) : nullptr;
  if (body == nullptr) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(body->data(), body->size(), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body->size()));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  const std::string type(content_type_for(path));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // Documents and workers alike run under the page's policy.
  soup_message_headers_append(headers, "Content-Security-Policy", self->app_.csp.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

gboolean MainWindow::on_message(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->idle_trim_.request(g_get_monotonic_time());
  auto pending = std::make_shared<PendingReply>(reply, self->page_generation_);
  // The window lives until the process ends: replies finished later may still reach it.
  Responder respond = [pending, self](Reply r) {
    post_to_main([pending, self, text = travelling_text(r)] {
      pending->complete(text);
      self->idle_trim_.replied(text.size(), g_get_monotonic_time());
      self->arm_trim();
    });
  };
  if (!jsc_value_is_string(value)) {
    respond(Reply::failure("invalid IPC request"));
    return TRUE;
  }
  std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
  try {
    self->bridge_->handle(text.get(), respond);
  } catch (const std::exception& e) {
    respond(Reply::failure(e.what()));  // answered at most once all the same
  }
  return TRUE;
}

void MainWindow::arm_trim() {
  if (trim_timer_ != 0) return;
  const auto due = idle_trim_.due_at();
  if (!due) return;
  const gint64 wait_ms = std::max<gint64>(0, *due - g_get_monotonic_time()) / 1000 + 1;
  trim_timer_ = g_timeout_add(
      static_cast<guint>(wait_ms),
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<MainWindow*>(data);
        self->trim_timer_ = 0;
        const auto due = self->idle_trim_.due_at();
        if (due && g_get_monotonic_time() >= *due) {
          trim_heap();
          self->idle_trim_.trimmed();
        } else {
          // The page asked for more meanwhile: wait for quiet again.
          self->arm_trim();
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const NavigationRequest request{
      .uri = uri != nullptr ? uri : "",
      .new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      .link_click = webkit_navigation_action_get_navigation_type(action) ==
                        WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                    webkit_navigation_action_get_mouse_button(action) == 1,
      .ctrl_or_shift = (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0,
  };
  switch (decide_navigation(request, kPageRoot)) {
    case NavigationVerdict::kAllow:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::kOpenOutside:
      webkit_policy_decision_ignore(decision);
      try {
        self->ctx_.opener.open_url(std::string(request.uri));
      } catch (const std::exception& e) {
        std::cerr << "Couldn't open " << request.uri << ": " << e.what() << std::endl;
      }
      break;
    case NavigationVerdict::kCancel:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<MainWindow*>(data)->page_generation_;
}

// The page's process has ended (killed, crashed, over its memory, or stopped by the hang
// watchdog) while the window lives on: the replies still pending were meant for a page that
// is gone, and the page is loaded again, to the lock screen or the application as the vault
// stands, telling the person why.
void MainWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                           gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  ++self->page_generation_;
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                   ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                           : "was ended";
  const auto now = g_get_monotonic_time();
  // A page that dies as it starts would be loaded again without end.
  if (now - self->reload_window_start_ > kReloadWindowUs) {
    self->reload_window_start_ = now;
    self->reloads_in_window_ = 0;
  }
  if (++self->reloads_in_window_ > kMaxReloadsInWindow) {
    std::cerr << "The page's process " << why << " again; not loading it again" << std::endl;
    webkit_web_view_load_html(self->view_, kPageGaveUpHtml, kPageRoot);
    return;
  }
  std::cerr << "The page's process " << why << "; loading the page again" << std::endl;
  webkit_web_view_load_uri(self->view_,
                           (std::string(kPageRoot) + self->app_.window.url + "?" +
                            kReloadedQuery)
                               .c_str());
}

void MainWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                       gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Brisvale");
  webkit_application_info_set_version(info, 0, 2, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                     return static_cast<MainWindow*>(self)->view_;
                   }),
                   data);
}

}  // namespace brisvale::shell
