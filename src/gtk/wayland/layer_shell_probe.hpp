#pragma once
// Whether the Wayland compositor of this session offers the layer-shell
// protocol (zwlr_layer_shell_v1). Asked before GTK opens its display, with a
// connection of its own that is closed again at once.

namespace kelpa::gtk {

// False when no compositor answers (no WAYLAND_DISPLAY, a dead socket).
bool compositor_offers_layer_shell();

}  // namespace kelpa::gtk
