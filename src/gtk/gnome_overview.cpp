#include "gtk/gnome_overview.hpp"

namespace kelpa::gtk {

void leave_gnome_overview(GDBusConnection* session_bus) {
  if (session_bus == nullptr) return;
  // The shell's OverviewActive property: setting it false closes the
  // overview (and does nothing when it is closed). Any answer, an error on
  // a desktop without GNOME Shell included, is let go.
  g_dbus_connection_call(session_bus, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
                         g_variant_new("(ssv)", "org.gnome.Shell", "OverviewActive", g_variant_new_boolean(FALSE)),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, nullptr, nullptr);
}

}  // namespace kelpa::gtk
