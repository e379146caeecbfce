#pragma once
// The web context of the page: persistent website data (so local storage,
// which holds the user's settings, survives restarts), WebKit's sandbox for
// the web process, and automation when asked for.

#include <webkit2/webkit2.h>

namespace kelpa::gtk {

// Website data lives under $XDG_DATA_HOME/kelpa (~/.local/share/kelpa).
WebKitWebContext* create_page_context(bool automation);

}  // namespace kelpa::gtk
