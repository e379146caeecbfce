#include "gtk/app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/page_contract.hpp"
#include "shell/clipboard_relay.hpp"
#include "shell/desktop_shell.hpp"
#include "gtk/app_options.hpp"
#include "gtk/append_command.hpp"
#include "gtk/append_service.hpp"
#include "gtk/clipboard_image.hpp"
#include "gtk/display_backend.hpp"
#include "gtk/gtk_platform.hpp"
#include "gtk/note_watch.hpp"
#include "gtk/webview/page_view.hpp"
#include "gtk/panel_window.hpp"
#include "gtk/shortcut/desktop_shortcut.hpp"
#include "gtk/tray/tray_icon.hpp"
#include "gtk/wayland/layer_shell_probe.hpp"
#include "shell/panel.hpp"
#include "shell/shell_event_handler.hpp"
#include "shell/shortcut/portal_messages.hpp"
#include "desktop/autostart.hpp"
#include "desktop/system_fonts.hpp"

namespace kelpa::gtk {

namespace {

// The D-Bus name that makes kelpa one process per session.
// Written once, in the top-level CMakeLists.txt.
constexpr const char* kApplicationId = KELPA_APP_ID;

std::optional<std::string_view> optional_env(const char* name) {
  const char* value = g_getenv(name);
  return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
}

// Events to the page go through its web view, which holds them until the
// page listens.
class PageEvents final : public shell::PageEventSink {
 public:
  void attach(PageView* view) { view_ = view; }
  Status emit(std::string_view event, std::string_view payload_json) override {
    if (view_ == nullptr) return fail("kelpa's page is not loaded.");
    view_->emit(event, payload_json);
    return ok_status();
  }

 private:
  PageView* view_ = nullptr;
};

// Everything the running app owns. Members are declared in the order they are
// built, so they are torn down in reverse.
struct DesktopApp {
  explicit DesktopApp(AppOptions app_options) : options(app_options) {}

  AppOptions options;
  GtkApplication* application = nullptr;
  std::optional<std::string> start_error;
  bool activated_once = false;
  std::vector<guint> signal_sources;

  PageEvents page_events;
  std::unique_ptr<GtkPlatform> platform;
  std::unique_ptr<shell::Panel> panel;
  std::unique_ptr<shell::ShellEventHandler> events;
  std::unique_ptr<shell::GlobalShortcut> shortcut;
  std::unique_ptr<NoteWatch> note_watch;
  std::unique_ptr<shell::ClipboardRelay> clipboard;
  std::unique_ptr<shell::DesktopShell> services;
  std::unique_ptr<AppendService> appends;
  std::unique_ptr<commands::CommandDispatcher> dispatcher;
  std::unique_ptr<PageView> page;
  std::unique_ptr<PanelWindow> window;
  std::unique_ptr<TrayIcon> tray;
};

void quit_activated(GSimpleAction*, GVariant*, gpointer data) {
  static_cast<DesktopApp*>(data)->platform->quit(0);
}

// "kelpa --toggle" from another process reaches the running one as this
// action over D-Bus.
void toggle_activated(GSimpleAction*, GVariant*, gpointer data) {
  auto& app = *static_cast<DesktopApp*>(data);
  if (app.panel && !app.start_error) app.panel->toggle();
}

// The application's actions, "quit" and "toggle" (which `kelpa --toggle`
// reaches over D-Bus), and its one application-wide key: Ctrl+Q quits. The
// editing keys (undo, redo, cut, copy, paste, select all) are left to the
// page, which handles them itself.
Status install_app_actions(DesktopApp& app) {
  GSimpleAction* quit = g_simple_action_new("quit", nullptr);
  if (quit == nullptr) return fail("kelpa could not create its Quit command.");
  g_signal_connect(quit, "activate", G_CALLBACK(quit_activated), &app);
  g_action_map_add_action(G_ACTION_MAP(app.application), G_ACTION(quit));
  g_object_unref(quit);
  GSimpleAction* toggle = g_simple_action_new("toggle", nullptr);
  if (toggle == nullptr) return fail("kelpa could not create its Toggle command.");
  g_signal_connect(toggle, "activate", G_CALLBACK(toggle_activated), &app);
  g_action_map_add_action(G_ACTION_MAP(app.application), G_ACTION(toggle));
  g_object_unref(toggle);
  const char* quit_keys[] = {"<Primary>q", nullptr};
  gtk_application_set_accels_for_action(app.application, "app.quit", quit_keys);
  return ok_status();
}

// Builds the shell in start-up order; the first failure ends start-up.
Status start(DesktopApp& app) {
  // The process-wide records: PanelAutoHide lives in the panel.
  app.platform = std::make_unique<GtkPlatform>(app.application, app.page_events);
  app.panel = std::make_unique<shell::Panel>(*app.platform);
  app.events = std::make_unique<shell::ShellEventHandler>(*app.platform, *app.panel);

  // The global shortcut: nothing is bound until the page asks. A portal's
  // outcome may arrive after the page's request has been answered: the page
  // is told, and asks again for the outcome.
  ShortcutHooks shortcut_hooks;
  shortcut_hooks.pressed = [&app] { app.panel->toggle(); };
  shortcut_hooks.outcome_changed = [&app] {
    (void)app.page_events.emit(commands::kShortcutStatusEvent, "null");
  };
  app.shortcut = create_desktop_shortcut(ShortcutSession::from_environment(), kApplicationId, std::move(shortcut_hooks));

  // The command table.
  app.services = std::make_unique<shell::DesktopShell>(*app.panel);
  app.services->set_global_shortcut(app.shortcut.get());
  app.services->set_font_source([] { return desktop::list_system_fonts(); });
  // The note on screen is watched for other programs' changes; the page
  // reads it again when it has no edits of its own.
  app.note_watch = std::make_unique<NoteWatch>([&app](const std::string&) {
    (void)app.page_events.emit(commands::kNoteChangedEvent, "null");
  });
  app.services->set_note_watcher([&app](const std::string& file_path) { app.note_watch->watch(file_path); });
  // A pasted image goes from the clipboard to the disk on the worker; the
  // clipboard itself is read on the main loop.
  app.clipboard = std::make_unique<shell::ClipboardRelay>(
      [&app](shell::ClipboardImageDone done) { app.platform->read_clipboard_image(std::move(done)); },
      post_to_main_loop, shell::kClipboardWait);
  app.services->set_clipboard_source([clipboard = app.clipboard.get()] { return clipboard->read(); });
  // `kelpa --append` from other processes: the page adds the text and
  // answers through the command table.
  app.appends = std::make_unique<AppendService>([&app](const std::string& payload) {
    return app.page_events.emit(commands::kAppendRequestedEvent, payload).ok();
  });
  // Without a session bus kelpa still runs; only --append cannot reach it.
  if (auto exported = app.appends->export_on(g_application_get_dbus_connection(G_APPLICATION(app.application)),
                                             append_object_path(kApplicationId));
      !exported.ok()) {
    std::fprintf(stderr, "kelpa: %s\n", exported.error().c_str());
  }
  app.services->set_append_answer([appends = app.appends.get()](const std::string& id,
                                                                const std::optional<std::string>& message) {
    return appends->answer(id, message);
  });
  app.dispatcher = std::make_unique<commands::CommandDispatcher>(*app.services);

  // The panel window, hidden, with the page loading in it.
  PageViewOptions page_options;
  page_options.automation = app.options.automation;
  app.page = std::make_unique<PageView>(*app.dispatcher, std::move(page_options));
  app.page_events.attach(app.page.get());
  // Quitting lets the page write what the user typed in the last moment.
  app.platform->set_before_quit([page = app.page.get()](std::function<void()> ready) {
    page->prepare_to_quit(std::move(ready));
  });
  app.window = std::make_unique<PanelWindow>(app.application, app.page->widget(), *app.events);
  app.platform->set_panel_window(app.window.get());

  // The setup step. Staying out of the taskbar and pager is how a tray app
  // keeps out of the way here; the window already asks for it.
  if (auto actions = install_app_actions(app); !actions.ok()) return actions;
  auto tray = TrayIcon::create(*app.events);
  if (!tray.ok()) return std::move(tray).take_error();
  app.tray = std::move(tray).value();
  app.platform->set_tray(app.tray.get());
  (void)app.window->hide();
  // A login entry from before --background would show the panel at login.
  if (auto refreshed = desktop::refresh_launch_at_login(); !refreshed.ok()) {
    g_warning("%s", refreshed.error().c_str());
  }
  return ok_status();
}

// Logging out or `kill` asks the app to end: leave the loop the ordinary way
// so the web view and the tray icon are torn down cleanly.
gboolean on_terminate_signal(gpointer data) {
  static_cast<DesktopApp*>(data)->platform->quit(0);
  return G_SOURCE_CONTINUE;
}

void on_startup(GApplication* application, gpointer data) {
  auto& app = *static_cast<DesktopApp*>(data);
  // A tray app has no window on screen most of the time; it lives until the
  // user quits.
  g_application_hold(application);
  if (auto started = start(app); !started.ok()) {
    app.start_error = started.error();
    g_application_quit(application);
    return;
  }
  app.signal_sources.push_back(g_unix_signal_add(SIGTERM, on_terminate_signal, &app));
  app.signal_sources.push_back(g_unix_signal_add(SIGINT, on_terminate_signal, &app));
}

void on_activate(GApplication*, gpointer data) {
  auto& app = *static_cast<DesktopApp*>(data);
  if (!app.panel || app.start_error) return;
  // The first activation is this launch itself: a launch by the user (the
  // app grid, a launcher, a terminal) shows the panel, so kelpa answers the
  // click that started it even on a desktop without a tray; only the login
  // start stays hidden. Later activations come from launching kelpa again,
  // which makes the app icon a door that opens and closes the panel.
  if (!app.activated_once) {
    app.activated_once = true;
    if (!app.options.background) app.panel->reveal();
    return;
  }
  app.panel->toggle();
}

void on_shutdown(GApplication*, gpointer data) {
  auto& app = *static_cast<DesktopApp*>(data);
  for (guint source : app.signal_sources) g_source_remove(source);
  app.signal_sources.clear();
  app.tray.reset();
  // A `kelpa --append` still waiting is told that kelpa quit.
  if (app.services) app.services->set_append_answer(nullptr);
  app.appends.reset();
  if (app.services) app.services->set_global_shortcut(nullptr);
  app.shortcut.reset();
  app.page_events.attach(nullptr);
  app.platform->set_before_quit(nullptr);
  app.window.reset();
  // The page's last commands run to their end now, with the main loop
  // stopped: a paste waiting for the clipboard gives up at once.
  if (app.clipboard) app.clipboard->close();
  app.page.reset();
}

}  // namespace

int run(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto options = parse_app_options(args);
  if (!options.ok()) {
    std::fprintf(stderr, "%s\n", options.error().c_str());
    return kUsageExitStatus;
  }
  if (options->help) {
    std::fputs(app_usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("kelpa %s\n", KELPA_VERSION);
    return 0;
  }
  // Appending needs no display of its own: it talks to the running kelpa.
  if (options->append) return run_append(options.value(), kApplicationId);

  g_set_prgname("kelpa");
  g_set_application_name("kelpa");
  // The panel must be able to drop under its tray icon: through X11 (or
  // XWayland, whose windows GNOME and KDE place where asked), or as a layer
  // surface where the compositor offers one that can take the keyboard.
  const DisplayBackend backend = choose_display_backend(
      optional_env(kDisplayBackendVariable),
      shell::session_kind(optional_env("XDG_SESSION_TYPE"), optional_env("WAYLAND_DISPLAY")),
      compositor_layer_shell_version);
  gdk_set_allowed_backends(gdk_backend_name(backend));
  if (!gtk_init_check(nullptr, nullptr)) {
    if (backend == DisplayBackend::wayland) {
      const char* display = g_getenv("WAYLAND_DISPLAY");
      std::fprintf(stderr, "kelpa could not start: it cannot open the Wayland display \"%s\".\n",
                   display ? display : "wayland-0");
      return 1;
    }
    const char* display = g_getenv("DISPLAY");
    std::fprintf(stderr, "kelpa could not start: it cannot open the X11 display%s%s%s.\n",
                 display ? " \"" : "", display ? display : "", display ? "\"" : " (DISPLAY is not set)");
    return 1;
  }

  DesktopApp app(options.value());
  app.application = gtk_application_new(kApplicationId, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app.application, "startup", G_CALLBACK(on_startup), &app);
  g_signal_connect(app.application, "activate", G_CALLBACK(on_activate), &app);
  g_signal_connect(app.application, "shutdown", G_CALLBACK(on_shutdown), &app);

  if (app.options.toggle || app.options.background) {
    // Registering makes this process either the one kelpa or a messenger to
    // the running one: --toggle then toggles its panel, and a login start
    // that finds kelpa already running leaves it as it is.
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(app.application), nullptr, &error)) {
      std::fprintf(stderr, "kelpa could not reach the session bus: %s\n", error->message);
      g_error_free(error);
      g_object_unref(app.application);
      return 1;
    }
    if (g_application_get_is_remote(G_APPLICATION(app.application))) {
      if (app.options.toggle) {
        g_action_group_activate_action(G_ACTION_GROUP(app.application), "toggle", nullptr);
        GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app.application));
        if (bus != nullptr) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      }
      g_object_unref(app.application);
      return 0;
    }
  }

  // The options are ours; GApplication sees only the program name.
  char* program[] = {argc > 0 ? argv[0] : const_cast<char*>("kelpa"), nullptr};
  int status = g_application_run(G_APPLICATION(app.application), 1, program);

  if (app.start_error) {
    std::fprintf(stderr, "kelpa could not start: %s\n", app.start_error->c_str());
    status = 1;
  } else if (app.platform && app.platform->exit_status()) {
    status = *app.platform->exit_status();
  }
  app.dispatcher.reset();
  app.services.reset();
  app.events.reset();
  app.panel.reset();
  app.platform.reset();
  g_object_unref(app.application);
  return status;
}

}  // namespace kelpa::gtk
