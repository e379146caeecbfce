#pragma once
// Which GDK backend kelpa opens its display with. The panel drops under the
// tray icon only where kelpa may place its own window: on X11 (and through
// XWayland where the compositor honours the place asked for, as GNOME does),
// or as a native Wayland layer surface where the compositor offers the
// layer-shell protocol (sway, Hyprland, river, labwc, ...) in a version that
// gives a layer surface the keyboard on demand (4 or later). wlroots
// compositors place XWayland dialogs themselves, so there the native surface
// is the only way to put the panel under the bar. An older layer shell (KDE
// Plasma 5.27 offers 3) could give the panel the keyboard only exclusively,
// and KWin 5.27 lets a layer surface cover its panel: XWayland, whose
// windows KWin places where asked, serves better there.

#include <functional>
#include <optional>
#include <string_view>

#include "shell/shortcut/portal_messages.hpp"

namespace kelpa::gtk {

enum class DisplayBackend { x11, wayland };

// The variable that overrides the choice: "x11" keeps XWayland everywhere,
// "wayland" asks for the native backend on any Wayland session (without
// layer-shell the panel is then an ordinary window the compositor places).
inline constexpr const char* kDisplayBackendVariable = "KELPA_DISPLAY_BACKEND";

// `override_value` is the variable's value, if set; any other value than the
// two above is ignored. `layer_shell_version` asks the compositor (0: none),
// and is called only on a Wayland session with no override.
inline constexpr unsigned kLayerShellWithKeyboardOnDemand = 4;
DisplayBackend choose_display_backend(std::optional<std::string_view> override_value, shell::SessionKind session,
                                      const std::function<unsigned()>& layer_shell_version);

// The name gdk_set_allowed_backends takes.
const char* gdk_backend_name(DisplayBackend backend);

}  // namespace kelpa::gtk
