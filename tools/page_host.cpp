// page-host: kelpa's page in a plain window, for the end-to-end tests and
// benchmarks of the web view. The command table runs with headless shell
// services (no panel, no global shortcut, and no clipboard unless asked).
//
//   page-host [--automation] [--clipboard] [--record-opened FILE] [--emit-at-start NAME=JSON]...
//             [--emit-on-signal NAME=JSON]...
//
// --clipboard      commands read the X clipboard as the app does
// --record-opened  append external links to FILE instead of opening them
// --emit-at-start  send the event before the page has loaded
// --emit-on-signal send the event each time the process gets SIGUSR1
// Prints "page-message <ms>" on standard output when the page first talks to
// the native side (milliseconds since the process started).

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_table.hpp"
#include "gtk/clipboard_image.hpp"
#include "gtk/webview/page_view.hpp"
#include "commands/headless_shell.hpp"
#include "shell/clipboard_relay.hpp"

namespace {

using Event = std::pair<std::string, std::string>;

const auto kStarted = std::chrono::steady_clock::now();

Event parse_event(const std::string& text) {
  const auto eq = text.find('=');
  if (eq == std::string::npos) return {text, "null"};
  return {text.substr(0, eq), text.substr(eq + 1)};
}

// The headless services with the app's clipboard, when asked for.
class HostShell final : public kelpa::commands::HeadlessShell {
 public:
  kelpa::shell::ClipboardRelay* clipboard = nullptr;
  kelpa::Result<kelpa::commands::ClipboardImage> clipboard_image() override {
    return clipboard != nullptr ? clipboard->read() : HeadlessShell::clipboard_image();
  }
};

struct Host {
  kelpa::gtk::PageView* view = nullptr;
  std::vector<Event> on_signal;
};

gboolean on_usr1(gpointer data) {
  auto* host = static_cast<Host*>(data);
  for (const auto& [name, payload] : host->on_signal) host->view->emit(name, payload);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  kelpa::gtk::PageViewOptions options;
  std::vector<Event> at_start;
  Host host;
  bool clipboard = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--clipboard") {
      clipboard = true;
    } else if (arg == "--record-opened" && has_value) {
      const std::string file = argv[++i];
      options.open_external = [file](const std::string& uri) {
        std::ofstream(file, std::ios::app) << uri << '\n';
      };
    } else if (arg == "--emit-at-start" && has_value) {
      at_start.push_back(parse_event(argv[++i]));
    } else if (arg == "--emit-on-signal" && has_value) {
      host.on_signal.push_back(parse_event(argv[++i]));
    } else {
      std::cerr << "page-host: unknown option " << arg << '\n';
      return 2;
    }
  }
  bool told = false;
  options.on_page_message = [&told] {
    if (told) return;
    told = true;
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStarted).count();
    std::printf("page-message %.1f\n", ms);
    std::fflush(stdout);
  };

  kelpa::shell::ClipboardRelay relay(kelpa::gtk::read_clipboard_image, kelpa::gtk::post_to_main_loop,
                                     kelpa::shell::kClipboardWait);
  HostShell shell;
  if (clipboard) shell.clipboard = &relay;
  kelpa::commands::CommandDispatcher dispatcher(shell);
  kelpa::gtk::PageView view(dispatcher, options);
  host.view = &view;
  for (const auto& [name, payload] : at_start) view.emit(name, payload);
  g_unix_signal_add(SIGUSR1, on_usr1, &host);
  g_unix_signal_add(SIGTERM, [](gpointer) { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "kelpa");
  gtk_window_set_default_size(GTK_WINDOW(window), 412, 560);
  gtk_container_add(GTK_CONTAINER(window), view.widget());
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  // The view drains its worker on the way out, with the main loop stopped.
  relay.close();
  return 0;
}
