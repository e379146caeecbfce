#pragma once
// The command line of the kelpa app: only "--automation", which lets
// WebDriver drive the page in end-to-end tests.

#include <string>
#include <vector>

#include "base/result.hpp"

namespace kelpa::gtk {

struct AppOptions {
  bool automation = false;
};

Result<AppOptions> parse_app_options(const std::vector<std::string>& args);

}  // namespace kelpa::gtk
