#include "gtk/shortcut/global_shortcuts_portal.hpp"

#include <unistd.h>

#include <cstring>

#include "shell/shortcut/portal_binding.hpp"

namespace kelpa::gtk {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kShortcutId = "toggle-panel";
constexpr const char* kShortcutDescription = "Show or hide kelpa";

// What a failed call means for the user: no portal at all, a portal
// without the interface (older versions, or desktops with no backend), or
// a refusal.
shell::PortalFailure failure_of(const GError* error) {
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
    return shell::PortalFailure::no_portal;
  }
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)) {
    return shell::PortalFailure::no_interface;
  }
  // Any other failed call is a portal backend that broke (one of several
  // installed, say), not a refusal of these keys.
  return shell::PortalFailure::service_failed;
}

std::optional<shell::PortalFailure> failure_of_response(guint32 code) {
  if (code == 0) return std::nullopt;
  return code == 1 ? shell::PortalFailure::cancelled : shell::PortalFailure::refused;
}

// Where kelpa keeps the trigger it last had bound, so a plain start does not
// bind again (a bind may put the desktop's dialog in the user's face).
std::string remembered_trigger_path() {
  return std::string(g_get_user_state_dir()) + "/kelpa/portal-shortcut";
}

std::optional<std::string> read_remembered_trigger() {
  gchar* text = nullptr;
  if (!g_file_get_contents(remembered_trigger_path().c_str(), &text, nullptr, nullptr)) return std::nullopt;
  std::string trigger(text);
  g_free(text);
  while (!trigger.empty() && (trigger.back() == '\n' || trigger.back() == '\r')) trigger.pop_back();
  return trigger;
}

void remember_trigger(const std::string& trigger) {
  const std::string path = remembered_trigger_path();
  gchar* folder = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  // Only costs a dialog on the next start when it fails.
  (void)g_file_set_contents(path.c_str(), (trigger + "\n").c_str(), -1, nullptr);
}

// The trigger description of kelpa's shortcut in a portal's list of
// shortcuts, when the list holds it.
std::optional<std::string> description_in(GVariant* results) {
  GVariant* listed =
      results != nullptr ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")) : nullptr;
  if (listed == nullptr) return std::nullopt;
  std::optional<std::string> description;
  GVariantIter iter;
  g_variant_iter_init(&iter, listed);
  const char* id = nullptr;
  GVariant* properties = nullptr;
  while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
    if (std::strcmp(id, kShortcutId) == 0 && !description) {
      const char* text = nullptr;
      description = g_variant_lookup(properties, "trigger_description", "&s", &text) ? text : "";
    }
    g_variant_unref(properties);
  }
  g_variant_unref(listed);
  return description;
}

}  // namespace

// One bind: its answer, and the signal subscriptions still waiting.
struct GlobalShortcutsPortal::Attempt {
  std::function<void(shell::PortalOutcome)> done;
  std::string trigger;
  std::vector<guint> subscriptions;
  bool finished = false;
};

std::unique_ptr<GlobalShortcutsPortal> GlobalShortcutsPortal::create(std::string app_id,
                                                                     std::function<void()> pressed) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return nullptr;
  }
  auto portal =
      std::unique_ptr<GlobalShortcutsPortal>(new GlobalShortcutsPortal(bus, std::move(app_id), std::move(pressed)));
  portal->activated_signal_ = g_dbus_connection_signal_subscribe(
      bus, kPortalName, kShortcutsInterface, "Activated", kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      on_activated, portal.get(), nullptr);
  portal->register_app_id();
  return portal;
}

GlobalShortcutsPortal::GlobalShortcutsPortal(GDBusConnection* bus, std::string app_id, std::function<void()> pressed)
    : bus_(bus), app_id_(std::move(app_id)), pressed_(std::move(pressed)), cancellable_(g_cancellable_new()) {}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
  g_cancellable_cancel(cancellable_);
  if (current_) {
    for (guint id : current_->subscriptions) g_dbus_connection_signal_unsubscribe(bus_, id);
    current_->subscriptions.clear();
  }
  close_session();
  if (activated_signal_ != 0) g_dbus_connection_signal_unsubscribe(bus_, activated_signal_);
  g_object_unref(cancellable_);
  g_object_unref(bus_);
}

// Portals from 1.19 on identify an app outside a sandbox by the id it
// registers; older ones have no registry, which is no failure.
void GlobalShortcutsPortal::register_app_id() {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_dbus_connection_call(bus_, kPortalName, kPortalPath, "org.freedesktop.host.portal.Registry", "Register",
                         g_variant_new("(sa{sv})", app_id_.c_str(), &options), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_,
                         [](GObject* source, GAsyncResult* result, gpointer) {
                           GError* error = nullptr;
                           GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                           if (reply != nullptr) g_variant_unref(reply);
                           g_clear_error(&error);
                         },
                         nullptr);
}

void GlobalShortcutsPortal::close_session() {
  if (session_.empty()) return;
  // Closing the session gives the shortcut back; nobody waits for it.
  g_dbus_connection_call(bus_, kPortalName, session_.c_str(), "org.freedesktop.portal.Session", "Close", nullptr,
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  session_.clear();
}

std::string GlobalShortcutsPortal::request_path(const std::string& token) const {
  std::string sender = g_dbus_connection_get_unique_name(bus_);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

void GlobalShortcutsPortal::bind(const std::string& trigger, std::function<void(shell::PortalOutcome)> done) {
  if (current_) {
    for (guint id : current_->subscriptions) g_dbus_connection_signal_unsubscribe(bus_, id);
    current_->subscriptions.clear();
    current_->finished = true;
  }
  close_session();
  current_ = std::make_shared<Attempt>();
  current_->done = std::move(done);
  current_->trigger = trigger;
  create_session(current_);
}

void GlobalShortcutsPortal::finish(const std::shared_ptr<Attempt>& attempt, shell::PortalOutcome outcome) {
  if (attempt->finished) return;
  attempt->finished = true;
  for (guint id : attempt->subscriptions) g_dbus_connection_signal_unsubscribe(bus_, id);
  attempt->subscriptions.clear();
  auto done = std::move(attempt->done);
  if (done) done(std::move(outcome));
}

void GlobalShortcutsPortal::request(
    const std::shared_ptr<Attempt>& attempt, const char* method, GVariant* parameters, const std::string& token,
    std::function<void(std::optional<shell::PortalFailure>, guint32, GVariant*)> answered) {
  struct Waiting {
    std::shared_ptr<Attempt> attempt;
    std::function<void(std::optional<shell::PortalFailure>, guint32, GVariant*)> answered;
  };
  // Subscribed before the call, so an answer that comes at once is not lost.
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus_, kPortalName, "org.freedesktop.portal.Request", "Response", request_path(token).c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* response, gpointer data) {
        auto* waiting = static_cast<Waiting*>(data);
        if (waiting->attempt->finished || !g_variant_is_of_type(response, G_VARIANT_TYPE("(ua{sv})"))) return;
        guint32 code = 2;
        GVariant* results = nullptr;
        g_variant_get(response, "(u@a{sv})", &code, &results);
        // The handler may unsubscribe this very subscription, which frees
        // `waiting`: keep what is needed on the stack.
        auto handler = waiting->answered;
        handler(std::nullopt, code, results);
        g_variant_unref(results);
      },
      new Waiting{attempt, answered}, [](gpointer data) { delete static_cast<Waiting*>(data); });
  attempt->subscriptions.push_back(subscription);

  g_dbus_connection_call(
      bus_, kPortalName, kPortalPath, kShortcutsInterface, method, parameters, G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto calling = std::unique_ptr<Waiting>(static_cast<Waiting*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply != nullptr) g_variant_unref(reply);
        if (error == nullptr) return;  // the Response signal follows
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        const auto failure = failure_of(error);
        g_error_free(error);
        if (cancelled || calling->attempt->finished) return;
        calling->answered(failure, 2, nullptr);
      },
      new Waiting{attempt, std::move(answered)});
}

void GlobalShortcutsPortal::create_session(std::shared_ptr<Attempt> attempt) {
  const unsigned n = ++tokens_;
  const std::string token = "kelpa" + std::to_string(getpid()) + "_" + std::to_string(n);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  // The same token at every start: a desktop that files the shortcut under
  // it (KDE, when the portal knows no app id) keeps one entry, named kelpa.
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string("kelpa"));
  request(attempt, "CreateSession", g_variant_new("(a{sv})", &options), token,
          [this, attempt](std::optional<shell::PortalFailure> failure, guint32 code, GVariant* results) {
            if (!failure) failure = failure_of_response(code);
            if (failure) {
              finish(attempt, {failure, ""});
              return;
            }
            const char* handle = nullptr;
            if (results == nullptr || (!g_variant_lookup(results, "session_handle", "&s", &handle) &&
                                       !g_variant_lookup(results, "session_handle", "&o", &handle))) {
              finish(attempt, {shell::PortalFailure::refused, ""});
              return;
            }
            session_ = handle;
            list_shortcuts(attempt);
          });
}

void GlobalShortcutsPortal::list_shortcuts(std::shared_ptr<Attempt> attempt) {
  const std::string token = "kelpa" + std::to_string(getpid()) + "_" + std::to_string(++tokens_);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  request(attempt, "ListShortcuts", g_variant_new("(oa{sv})", session_.c_str(), &options), token,
          [this, attempt](std::optional<shell::PortalFailure> failure, guint32 code, GVariant* results) {
            const auto listed = !failure && code == 0 ? description_in(results) : std::nullopt;
            if (shell::portal_binding_is_current(read_remembered_trigger(), attempt->trigger)) {
              // Asked before: the listing only tells whether the desktop
              // shows keys for it. None (KDE 5.27 lists only what this
              // session bound) is told as nothing bound, with the advice.
              if (listed && !listed->empty()) {
                finish(attempt, {std::nullopt, *listed});
              } else {
                finish(attempt, {shell::PortalFailure::nothing_bound, ""});
              }
              return;
            }
            bind_shortcuts(attempt);
          });
}

void GlobalShortcutsPortal::bind_shortcuts(std::shared_ptr<Attempt> attempt) {
  const std::string token = "kelpa" + std::to_string(getpid()) + "_" + std::to_string(++tokens_);
  GVariantBuilder shortcut;
  g_variant_builder_init(&shortcut, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string(kShortcutDescription));
  g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger", g_variant_new_string(attempt->trigger.c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(s@a{sv})", kShortcutId, g_variant_builder_end(&shortcut));
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  request(attempt, "BindShortcuts",
          g_variant_new("(o@a(sa{sv})sa{sv})", session_.c_str(), g_variant_builder_end(&shortcuts), "", &options),
          token, [this, attempt](std::optional<shell::PortalFailure> failure, guint32 code, GVariant* results) {
            if (!failure) failure = failure_of_response(code);
            if (failure) {
              finish(attempt, {failure, ""});
              return;
            }
            // Asked once: the desktop now holds the shortcut, even when it
            // answers before the user has picked its keys (KDE 5.27 answers
            // with no shortcut and opens its Shortcuts settings), so the next
            // start lists it instead of asking, and opening, again.
            remember_trigger(attempt->trigger);
            // What the desktop really bound: the trigger it shows the user.
            const auto description = description_in(results);
            if (!description || description->empty()) {
              finish(attempt, {shell::PortalFailure::nothing_bound, ""});
              return;
            }
            finish(attempt, {std::nullopt, *description});
          });
}

void GlobalShortcutsPortal::on_activated(GDBusConnection*, const char*, const char*, const char*, const char*,
                                         GVariant* parameters, gpointer self) {
  auto* portal = static_cast<GlobalShortcutsPortal*>(self);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
  const char* session = nullptr;
  const char* id = nullptr;
  g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
  // Only the live session's shortcut counts; Deactivated (the release) is
  // not listened to, so a press toggles once.
  if (portal->session_.empty() || portal->session_ != session || std::strcmp(id, kShortcutId) != 0) return;
  if (portal->pressed_) portal->pressed_();
}

}  // namespace kelpa::gtk
