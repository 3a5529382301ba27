// The floor for the reply-into-page bench (bench/ipc.sh): a bare WebKitGTK window whose message
// handler answers every message with the same text, read once from the file named on the
// command line, and a bare page that parses each reply with JSON.parse. The page times its own
// round trips and hands the times back; they are printed as one JSON line and the program ends.
// Usage: ipc_anchor <reply text file> <warm-up calls> <timed calls>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string reply_text;

constexpr const char* kPage = R"HTML(<!doctype html>
<html><head><meta charset="UTF-8"></head><body><script>
(async () => {
  const channel = window.webkit.messageHandlers.ipc;
  const params = new URLSearchParams(location.search);
  const warm = Number(params.get("warm")), calls = Number(params.get("calls"));
  const times = [];
  let size = 0;
  for (let i = 0; i < warm + calls; i++) {
    const t0 = performance.now();
    const reply = JSON.parse(await channel.postMessage('{"cmd":"db_query","args":{}}'));
    const ms = performance.now() - t0;
    if (i >= warm) times.push(ms);
    size = reply.value.length;
  }
  window.webkit.messageHandlers.done.postMessage(JSON.stringify({ times, rows: size }));
})();
</script></body></html>)HTML";

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer) {
  // From bytes, the quickest way in: an ASCII text is copied as it is, not converted.
  GBytes* bytes = g_bytes_new_static(reply_text.data(), reply_text.size());
  JSCValue* text = jsc_value_new_string_from_bytes(jsc_value_get_context(value), bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply, text);
  g_object_unref(text);
  return TRUE;
}

void on_done(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("%s\n", text);
  std::fflush(stdout);
  g_free(text);
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <reply text file> <warm-up calls> <timed calls>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  reply_text.assign(std::istreambuf_iterator<char>(in), {});
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(on_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "done");
  g_signal_connect(content, "script-message-received::done", G_CALLBACK(on_done), nullptr);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), view);
  const std::string base =
      std::string("https://anchor.invalid/?warm=") + argv[2] + "&calls=" + argv[3];
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, base.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
