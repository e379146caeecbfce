/*
 * Asks the X server for its time through GDK, for X11 windows only.
 */
#include "gtk/x11/server_time.hpp"

#include <gdk/gdkx.h>

namespace kelpa::gtk {

guint32 x11_server_time(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return GDK_CURRENT_TIME;
  return gdk_x11_get_server_time(window);
}

}  // namespace kelpa::gtk
