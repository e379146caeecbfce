#pragma once
// What the settings' status line says about the shortcut on a desktop where
// the shortcut goes through the desktop's portal rather than a key grab, and
// how kelpa tells such a desktop from an X11 one.

#include <optional>
#include <string>
#include <string_view>

namespace kelpa::shell {

enum class SessionKind { x11, wayland };

// From XDG_SESSION_TYPE and, when that is unset or empty, WAYLAND_DISPLAY.
SessionKind session_kind(std::optional<std::string_view> xdg_session_type,
                         std::optional<std::string_view> wayland_display);

enum class PortalFailure {
  cancelled,      // the user closed the desktop's dialog (response 1)
  refused,        // the desktop said no (response 2)
  service_failed, // the call itself failed: a portal backend that broke
  no_interface,   // a portal without the global-shortcuts interface
  no_portal,      // no portal on the session bus at all
  nothing_bound,  // the desktop answered, but bound no key to kelpa
};

// How to bind "kelpa --toggle" in the desktop's own keyboard settings, from
// XDG_CURRENT_DESKTOP (a colon-separated list, "ubuntu:GNOME").
std::string toggle_binding_advice(std::string_view current_desktop);

std::string portal_failure_message(PortalFailure failure, std::string_view accelerator,
                                   std::string_view current_desktop);

// "Active: " and what the desktop says it bound, or the accelerator when it
// says nothing.
std::string portal_bound_message(std::string_view accelerator, std::string_view trigger_description);

// While the desktop's dialog is open.
std::string portal_pending_message(std::string_view accelerator);

}  // namespace kelpa::shell
