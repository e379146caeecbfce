/*
 * Turns session variables and portal outcomes into a session kind or a sentence for the user. The
 * functions keep nothing between calls and do not read the environment themselves: the caller
 * passes the values in. portal_failure_message puts the text of toggle_binding_advice at the end
 * of its own sentence and adds the full stop, so an advice starts in lower case and ends without
 * one.
 */
#include "shell/shortcut/portal_messages.hpp"

#include <vector>

namespace kelpa::shell {
namespace {

// Splits at colons and keeps an empty part between two of them: "ubuntu:GNOME" gives "ubuntu" and
// "GNOME", and an empty list gives no names. The views point into the caller's text, which must
// outlive them.
std::vector<std::string_view> desktop_names(std::string_view list) {
  std::vector<std::string_view> names;
  while (!list.empty()) {
    const auto colon = list.find(':');
    names.push_back(list.substr(0, colon));
    // The last name has no colon after it. Without this exit npos + 1 would wrap to 0, nothing
    // would be removed and the loop would not end.
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return names;
}

bool names_desktop(std::string_view list, std::string_view wanted) {
  for (std::string_view name : desktop_names(list)) {
    // Equal sizes keep wanted[i] in range below and rule out partial matches.
    if (name.size() != wanted.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      same = lower(name[i]) == lower(wanted[i]);
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

SessionKind session_kind(std::optional<std::string_view> xdg_session_type,
                         std::optional<std::string_view> wayland_display) {
  // A non-empty session type decides alone: "x11" gives x11 even when a Wayland display is set.
  // The comparison with "wayland" is case-sensitive.
  if (xdg_session_type && !xdg_session_type->empty()) {
    return *xdg_session_type == "wayland" ? SessionKind::wayland : SessionKind::x11;
  }
  return wayland_display && !wayland_display->empty() ? SessionKind::wayland : SessionKind::x11;
}

std::string toggle_binding_advice(std::string_view current_desktop) {
  // The first match wins, so a list naming both GNOME and KDE gets the GNOME advice.
  if (names_desktop(current_desktop, "GNOME")) {
    return "bind the command \"kelpa --toggle\" in Settings \u2192 Keyboard \u2192 Custom Shortcuts";
  }
  if (names_desktop(current_desktop, "KDE")) {
    return "bind the command \"kelpa --toggle\" in System Settings \u2192 Shortcuts \u2192 Add Command\u2026";
  }
  if (names_desktop(current_desktop, "sway")) {
    return "add \"bindsym <keys> exec kelpa --toggle\" to sway's config";
  }
  if (names_desktop(current_desktop, "Hyprland")) {
    return "add \"bind = <keys>, exec, kelpa --toggle\" to Hyprland's config";
  }
  return "bind the command \"kelpa --toggle\" to a key in your desktop's keyboard settings";
}

std::string portal_failure_message(PortalFailure failure, std::string_view accelerator,
                                   std::string_view current_desktop) {
  const std::string advice = toggle_binding_advice(current_desktop);
  switch (failure) {
    case PortalFailure::cancelled:
      return "The desktop's shortcut dialog was closed without binding " + std::string(accelerator) +
             ". Choose the shortcut again to be asked once more, or " + advice + ".";
    case PortalFailure::refused:
      return "The desktop refused the shortcut " + std::string(accelerator) + ". Try another combination, or " +
             advice + ".";
    case PortalFailure::service_failed:
      return "The desktop's shortcut service failed. To show or hide kelpa from the keyboard, " + advice + ".";
    case PortalFailure::no_interface:
    case PortalFailure::no_portal:
      return "This desktop lets no app set a global shortcut. To show or hide kelpa from the keyboard, " + advice + ".";
    case PortalFailure::nothing_bound:
      return "The desktop bound no key to kelpa's shortcut. Give it one in the desktop's keyboard settings, or " +
             advice + ".";
  }
  // Reached only when failure holds none of the enumerators. The switch has no default, which lets
  // a compiler warn about an enumerator without a case.
  return advice;
}

std::string portal_bound_message(std::string_view accelerator, std::string_view trigger_description) {
  return "Active: " + std::string(trigger_description.empty() ? accelerator : trigger_description);
}

std::string portal_pending_message(std::string_view accelerator) {
  return "Waiting for the desktop to confirm " + std::string(accelerator) + "\u2026";
}

}  // namespace kelpa::shell
