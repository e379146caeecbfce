#pragma once
// The global shortcut as this session can bind it. On an X11 session it is a
// key grab on the root window. On a Wayland session a grab would only fire
// while kelpa has the focus, so the desktop's GlobalShortcuts portal binds
// it instead. Where neither can work (no X11 display, no session bus), each
// request answers why, and the rest of kelpa still works.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/shortcut/global_shortcut.hpp"

namespace kelpa::gtk {

struct ShortcutSession {
  bool wayland = false;
  // XDG_CURRENT_DESKTOP, which the portal's advice names.
  std::string current_desktop;

  // From XDG_SESSION_TYPE, WAYLAND_DISPLAY and XDG_CURRENT_DESKTOP.
  static ShortcutSession from_environment();
};

struct ShortcutHooks {
  // Each press of the bound combination.
  std::function<void()> pressed;
  // The portal's outcome arrived after the page's request was answered: the
  // page is to ask again.
  std::function<void()> outcome_changed;
};

// Nothing is bound until the page asks. The key grab needs GDK's default
// display; `app_id` is what the portal knows kelpa by.
std::unique_ptr<shell::GlobalShortcut> create_desktop_shortcut(const ShortcutSession& session,
                                                               const std::string& app_id, ShortcutHooks hooks);

}  // namespace kelpa::gtk
