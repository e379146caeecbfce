#include "gtk/default_opener.hpp"

#include <gio/gio.h>

namespace kelpa::gtk {

void open_in_default_handler(const std::string& uri) {
  // A desktop without a handler for the scheme leaves the click without
  // effect; there is nothing the page could do about it.
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace kelpa::gtk
