#include "shell/print.h"

#include <string>

#include "shell/dialogs.h"

namespace brisvale::shell {
namespace {

// GTK's file print backend names its one printer so; it writes the format the settings ask for.
constexpr const char* kFilePrinter = "Print to File";
constexpr const char* kPrintChannel = "brisvalePrint";

void print_to_pdf(WebKitPrintOperation* print, const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    g_printerr("printing: not a usable file path\n");
    return;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, kFilePrinter);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(print, settings);
  g_object_unref(settings);

  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
  gtk_paper_size_free(a4);
  webkit_print_operation_set_page_setup(print, setup);
  g_object_unref(setup);

  // The operation outlives the signal that handed it over; it is let go when printing ends.
  g_object_ref(print);
  g_signal_connect(print, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                     g_printerr("printing failed: %s\n", error != nullptr ? error->message : "");
                   }),
                   nullptr);
  g_signal_connect(print, "finished",
                   G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) { g_object_unref(op); }),
                   nullptr);
  webkit_print_operation_print(print);
}

// Prints to the script's next path; a null answer stands for a cancelled dialog.
void print_scripted(WebKitPrintOperation* print, DialogService& dialogs) {
  auto answer = dialogs.scripted_answer();
  if (answer && answer->is_string()) print_to_pdf(print, answer->get<std::string>());
}

}  // namespace

gboolean handle_print(WebKitPrintOperation* print, GtkWindow* parent, DialogService& dialogs) {
  if (dialogs.scripted()) {
    print_scripted(print, dialogs);
    return TRUE;
  }
  webkit_print_operation_run_dialog(print, parent);
  return TRUE;
}

void route_scripted_printing(WebKitWebView* view, DialogService& dialogs) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  if (!webkit_user_content_manager_register_script_message_handler(content, kPrintChannel)) return;
  struct Route {
    WebKitWebView* view;
    DialogService* dialogs;
  };
  g_signal_connect_data(
      content, (std::string("script-message-received::") + kPrintChannel).c_str(),
      G_CALLBACK(+[](WebKitUserContentManager*, gpointer, gpointer data) {
        auto* route = static_cast<Route*>(data);
        WebKitPrintOperation* print = webkit_print_operation_new(route->view);
        print_scripted(print, *route->dialogs);
        g_object_unref(print);
      }),
      new Route{view, &dialogs}, +[](gpointer data, GClosure*) { delete static_cast<Route*>(data); },
      GConnectFlags{});
  const std::string source = std::string("window.print = () => window.webkit.messageHandlers.") +
                             kPrintChannel + ".postMessage(null);";
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace brisvale::shell
