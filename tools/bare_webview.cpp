// bare-webview: the baseline for kelpa's web view benchmarks. A plain
// WebKitGTK window of the panel's size with default settings that loads a
// one-line page from memory; the page posts one message when its script
// runs. Prints "page-message <ms>" at that moment (milliseconds since the
// process started), like page-host.

#include <gtk/gtk.h>
#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>

namespace {

const auto kStarted = std::chrono::steady_clock::now();

void on_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  static bool told = false;
  if (told) return;
  told = true;
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStarted).count();
  std::printf("page-message %.1f\n", ms);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "ready");
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 412, 560);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_signal_add(SIGTERM, [](gpointer) { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<script>webkit.messageHandlers.ready.postMessage(1)</script>", "about:blank");
  gtk_main();
  return 0;
}
