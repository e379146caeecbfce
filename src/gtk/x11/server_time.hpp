#pragma once
// The X server's current time for a window, for requests that carry no user
// event time. Kept apart because Xlib's headers define macros (Status, Bool)
// that clash with ordinary C++ names.

#include <gdk/gdk.h>

namespace kelpa::gtk {

// 0 (GDK_CURRENT_TIME) when the window is not an X11 window.
guint32 x11_server_time(GdkWindow* window);

}  // namespace kelpa::gtk
