#pragma once

#include <gio/gio.h>

namespace kelpa::gtk {

// Asks GNOME Shell to close its overview, if it runs and the overview is up.
// A window shown during the overview is only a thumbnail in it, without the
// focus, until the overview closes: the panel would open unseen. Nothing
// happens elsewhere: the call starts no service and its answer is not
// awaited.
void leave_gnome_overview(GDBusConnection* session_bus);

}  // namespace kelpa::gtk
