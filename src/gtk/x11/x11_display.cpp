/*
 * Tests the display's GDK backend; a null display counts as not X11.
 */
#include "gtk/x11/x11_display.hpp"

#include <gdk/gdkx.h>

namespace kelpa::gtk {

bool is_x11_display(GdkDisplay* display) { return display != nullptr && GDK_IS_X11_DISPLAY(display); }

}  // namespace kelpa::gtk
