/*
 * Stops the application's loop, keeping the first exit status asked for.
 */
#include "lib/gtk/gtk_platform.hpp"

namespace kelpa::gtk {

void GtkPlatform::quit(int exit_status) {
  if (!exit_status_) exit_status_ = exit_status;
  g_application_quit(G_APPLICATION(app_));
}

}  // namespace kelpa::gtk
