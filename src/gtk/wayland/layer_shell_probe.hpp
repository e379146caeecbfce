#pragma once
// The version of the layer-shell protocol (zwlr_layer_shell_v1) the Wayland
// compositor of this session offers. Asked before GTK opens its display,
// with a connection of its own that is closed again at once.

namespace kelpa::gtk {

// 0 when it offers none, or no compositor answers (no WAYLAND_DISPLAY, a
// dead socket).
unsigned compositor_layer_shell_version();

}  // namespace kelpa::gtk
