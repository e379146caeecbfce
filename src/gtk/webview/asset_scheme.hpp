#pragma once
// kelpa-asset://localhost/<encoded absolute path>: the page shows notebook
// images through this scheme. Only regular files whose canonical path lies
// under the user's home folder are served.

#include <webkit2/webkit2.h>

namespace kelpa::gtk {

void register_asset_scheme(WebKitWebContext* context);

}  // namespace kelpa::gtk
