// The yardstick for bench/startup.sh: a bare WebKitGTK window of the program's size showing a
// hello page. Watched by the same screen watcher as the program.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* view = webkit_web_view_new();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1380, 900);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<!doctype html><html><body><h1>Hello</h1></body></html>",
                            "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
