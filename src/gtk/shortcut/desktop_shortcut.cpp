/*
 * Chooses how the global shortcut is bound in this session. Environment variables decide whether
 * the session counts as Wayland, and that flag alone sends the hooks either to the GlobalShortcuts
 * portal or to an X11 key grab. The chosen service and the shortcut using it are wrapped in one
 * object, which callers see only as a shell::GlobalShortcut. If the service cannot be created,
 * they still get an object, not null, that answers each request with the reason.
 */
#include "gtk/shortcut/desktop_shortcut.hpp"

#include <gdk/gdk.h>

#include <utility>

#include "gtk/shortcut/global_shortcuts_portal.hpp"
#include "gtk/shortcut/x11_hot_keys.hpp"
#include "shell/shortcut/hot_key_shortcut.hpp"
#include "shell/shortcut/portal_messages.hpp"
#include "shell/shortcut/portal_shortcut.hpp"

namespace kelpa::gtk {
namespace {

std::optional<std::string> optional_env(const char* name) {
  // An unset variable gives nullopt, while one set to nothing gives an empty string, so
  // session_kind can tell the two apart.
  const char* value = g_getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The shortcut and the service it binds through, torn down in that order so
// the combination is given back while the service still runs.
template <typename Service, typename Shortcut>
class OwningShortcut final : public shell::GlobalShortcut {
 public:
  template <typename... Args>
  explicit OwningShortcut(std::unique_ptr<Service> service, Args&&... args)
      : service_(std::move(service)), shortcut_(*service_, std::forward<Args>(args)...) {}

  Result<std::string> sync(const std::string& shortcut) override { return shortcut_.sync(shortcut); }

 private:
  // Must stay declared above shortcut_: members are built top down and destroyed bottom up, and
  // shortcut_ is built from *service_.
  std::unique_ptr<Service> service_;
  Shortcut shortcut_;
};

std::unique_ptr<shell::GlobalShortcut> portal_shortcut(const ShortcutSession& session, const std::string& app_id,
                                                       ShortcutHooks hooks) {
  auto portal = GlobalShortcutsPortal::create(app_id, std::move(hooks.pressed));
  if (!portal) {
    // The desktop name is copied into the lambda, which runs on later requests, when `session` may
    // be gone.
    return std::make_unique<shell::UnavailableShortcut>([desktop = session.current_desktop](const std::string& shortcut) {
      return shell::portal_failure_message(shell::PortalFailure::no_portal, shortcut, desktop);
    });
  }
  return std::make_unique<OwningShortcut<GlobalShortcutsPortal, shell::PortalShortcut>>(
      std::move(portal), session.current_desktop, std::move(hooks.outcome_changed));
}

std::unique_ptr<shell::GlobalShortcut> grabbed_shortcut(ShortcutHooks hooks) {
  auto hot_keys = X11HotKeys::create(gdk_display_get_default());
  if (!hot_keys.ok()) {
    return std::make_unique<shell::UnavailableShortcut>(
        [message = hot_keys.error()](const std::string&) { return message; });
  }
  // outcome_changed is dropped on this path; only the portal shortcut receives it.
  return std::make_unique<OwningShortcut<X11HotKeys, shell::HotKeyShortcut>>(std::move(hot_keys).value(),
                                                                             std::move(hooks.pressed));
}

}  // namespace

ShortcutSession ShortcutSession::from_environment() {
  ShortcutSession session;
  session.wayland = shell::session_kind(optional_env("XDG_SESSION_TYPE"), optional_env("WAYLAND_DISPLAY")) ==
                    shell::SessionKind::wayland;
  session.current_desktop = optional_env("XDG_CURRENT_DESKTOP").value_or("");
  return session;
}

std::unique_ptr<shell::GlobalShortcut> create_desktop_shortcut(const ShortcutSession& session,
                                                               const std::string& app_id, ShortcutHooks hooks) {
  if (session.wayland) return portal_shortcut(session, app_id, std::move(hooks));
  return grabbed_shortcut(std::move(hooks));
}

}  // namespace kelpa::gtk
