#include "gtk/append_command.hpp"

#include <gio/gio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <optional>
#include <thread>

#include "base/utf8.hpp"
#include "gtk/append_service.hpp"
#include "notes/date_key.hpp"
#include "notes/note_append.hpp"

namespace kelpa::gtk {

namespace {

// A kelpa that is starting has this long to take its name on the bus (a
// cold start of the web view takes a second or two on a slow machine).
constexpr auto kStartWait = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(20);
// The running kelpa answers within AppendService::kAnswerWaitSeconds; the
// call waits a little longer so that its answer, not ours, is the one shown.
constexpr int kCallTimeoutMs = (AppendService::kAnswerWaitSeconds + 15) * 1000;

int failed(const std::string& message) {
  std::fprintf(stderr, "kelpa --append: %s\n", message.c_str());
  return 1;
}

std::optional<std::string> read_standard_input() {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return text;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

bool has_owner(GDBusConnection* bus, const std::string& name) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// This very program, to start kelpa with.
std::string own_program() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "kelpa";
  return std::string(path, static_cast<std::size_t>(length));
}

// Starts kelpa as the login entry does (--background: hidden), in a session
// of its own so that it outlives this command and its terminal, and with its
// output away from ours: a caller reading our output ("$(kelpa --append …)")
// must not wait for kelpa to end. Then waits for it to take its name.
std::optional<std::string> start_kelpa(GDBusConnection* bus, const std::string& app_id) {
  const std::string program = own_program();
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>("--background"), nullptr};
  GPid pid = 0;
  GError* error = nullptr;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                              G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_async(nullptr, argv, nullptr, flags, [](gpointer) { ::setsid(); }, nullptr, &pid, &error)) {
    std::string message = "kelpa could not start: " + std::string(error->message);
    g_error_free(error);
    return message;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (has_owner(bus, app_id)) return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // It may have lost a race to another kelpa starting at the same time.
      if (has_owner(bus, app_id)) return std::nullopt;
      return std::string("kelpa could not start (run \"kelpa\" to see why).");
    }
    std::this_thread::sleep_for(kPoll);
  }
  return std::string("kelpa did not start in time.");
}

// True for the errors of a kelpa that holds its name but has not yet put
// its Append object on the bus: worth asking again a moment later.
bool not_ready_yet(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

}  // namespace

std::string append_text(const std::string& text, bool task, bool with_time) {
  std::string prefixed = text;
  if (with_time) {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M ", &local);
    // The time goes before the first written line, not before blank ones.
    const std::string block = notes::capture_block(text, false);
    prefixed = block.empty() ? block : stamp + block;
  }
  return notes::capture_block(prefixed, task);
}

int run_append(const AppOptions& options, const std::string& app_id) {
  std::string text = *options.append;
  if (text == "-") {
    auto input = read_standard_input();
    if (!input) return failed("could not read standard input.");
    text = std::move(*input);
  }
  if (text.find('\0') != std::string::npos || !is_valid_utf8(text)) {
    return failed("the text is not UTF-8 text.");
  }
  const std::string block = append_text(text, options.task, options.time);
  if (block.empty()) return failed("there is nothing to add: the text is empty.");
  // The day is the one on which the command ran, even if kelpa answers
  // after midnight.
  const std::string date_key = notes::today_date_key();

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string message = "kelpa could not reach the session bus: " + std::string(error->message);
    g_error_free(error);
    return failed(message);
  }
  if (!has_owner(bus, app_id)) {
    if (auto not_started = start_kelpa(bus, app_id)) {
      g_object_unref(bus);
      return failed(*not_started);
    }
  }

  const std::string path = append_object_path(app_id);
  const auto deadline = std::chrono::steady_clock::now() + kStartWait;
  int status = 0;
  for (;;) {
    GVariant* reply = g_dbus_connection_call_sync(bus, app_id.c_str(), path.c_str(), kAppendInterface, kAppendMethod,
                                                  g_variant_new("(ss)", block.c_str(), date_key.c_str()), nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
    if (reply != nullptr) {
      g_variant_unref(reply);
      break;
    }
    if (not_ready_yet(error) && std::chrono::steady_clock::now() < deadline) {
      g_clear_error(&error);
      std::this_thread::sleep_for(kPoll);
      continue;
    }
    g_dbus_error_strip_remote_error(error);
    status = failed(error->message);
    g_error_free(error);
    break;
  }
  g_object_unref(bus);
  return status;
}

}  // namespace kelpa::gtk
