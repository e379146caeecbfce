/*
 * Starts one Xvfb and initialises GTK on it during the first call; later calls return the
 * remembered result.
 */
#include "testing/gtk_display.hpp"

#include <gtk/gtk.h>

#include <cstdlib>

#include "testing/xvfb.hpp"

namespace kelpa::testing {

bool gtk_on_private_display(std::string& failure) {
  static Xvfb server;
  static const bool ready = [] {
    if (server.display().empty()) return false;
    // Must come before gtk_init_check, which opens the display named here.
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    gdk_set_allowed_backends("x11");
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  failure = server.failure().empty() ? "GTK could not open the display" : server.failure();
  return ready;
}

}  // namespace kelpa::testing
