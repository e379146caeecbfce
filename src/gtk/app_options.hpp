#pragma once
// The command line of the kelpa app:
//   --toggle      shows or hides the running kelpa's panel (starting kelpa
//                 with its panel shown when none runs); the command to bind
//                 in a desktop's own keyboard settings
//   --background  starts kelpa with its panel hidden (the login entry's
//                 start); a plain launch shows the panel
//   --automation  lets WebDriver drive the page in end-to-end tests
//   --help, --version
// A wrong option is the caller's mistake: exit status 2, as for every
// command-line tool.

#include <string>
#include <vector>

#include "base/result.hpp"

namespace kelpa::gtk {

struct AppOptions {
  bool automation = false;
  bool toggle = false;
  bool background = false;
  bool help = false;
  bool version = false;
};

Result<AppOptions> parse_app_options(const std::vector<std::string>& args);

// What --help prints, ending in a newline.
std::string app_usage();

inline constexpr int kUsageExitStatus = 2;

}  // namespace kelpa::gtk
