/*
 * Settles the GDK backend from three inputs in falling order of weight: the session kind, the
 * user's override, and the layer-shell version the compositor reports.
 */
#include "gtk/display_backend.hpp"

namespace kelpa::gtk {

DisplayBackend choose_display_backend(std::optional<std::string_view> override_value, shell::SessionKind session,
                                      const std::function<unsigned()>& layer_shell_version) {
  // An X11 session has no Wayland compositor to ask, whatever is asked for.
  if (session != shell::SessionKind::wayland) return DisplayBackend::x11;
  if (override_value == "x11") return DisplayBackend::x11;
  if (override_value == "wayland") return DisplayBackend::wayland;
  // An empty function counts as version 0, which is below 4 and so gives X11.
  const unsigned version = layer_shell_version ? layer_shell_version() : 0;
  return version >= kLayerShellWithKeyboardOnDemand ? DisplayBackend::wayland : DisplayBackend::x11;
}

const char* gdk_backend_name(DisplayBackend backend) {
  return backend == DisplayBackend::wayland ? "wayland" : "x11";
}

}  // namespace kelpa::gtk
