#pragma once
// Whether GDK opened an X11 display. Everything Xlib (the XEmbed tray icon,
// the key grab, the server's clock) works only there; on a native Wayland
// display kelpa goes without it.

#include <gdk/gdk.h>

namespace kelpa::gtk {

bool is_x11_display(GdkDisplay* display);

}  // namespace kelpa::gtk
