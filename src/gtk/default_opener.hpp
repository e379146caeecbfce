#pragma once
// Hands an address to the desktop's default handler for its scheme (the
// browser, the mail program). No shell is involved.

#include <string>

namespace kelpa::gtk {

void open_in_default_handler(const std::string& uri);

}  // namespace kelpa::gtk
