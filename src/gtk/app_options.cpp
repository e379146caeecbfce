#include "gtk/app_options.hpp"

namespace kelpa::gtk {

Result<AppOptions> parse_app_options(const std::vector<std::string>& args) {
  AppOptions options;
  for (const std::string& arg : args) {
    if (arg == "--automation") {
      options.automation = true;
    } else {
      return fail("kelpa does not know the option \"" + arg + "\"; the only option is --automation.");
    }
  }
  return options;
}

}  // namespace kelpa::gtk
