/*
 * Turns the arguments after the program name into flags, and supplies the help text. Parsing only
 * records what was asked: run() acts on the flags, and on failure prints the error and returns
 * kUsageExitStatus. Arguments are compared whole, and repeating one changes nothing.
 */
#include "gtk/app_options.hpp"

namespace kelpa::gtk {

Result<AppOptions> parse_app_options(const std::vector<std::string>& args) {
  AppOptions options;
  for (const std::string& arg : args) {
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--toggle") {
      options.toggle = true;
    } else if (arg == "--background") {
      options.background = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      // The first unknown argument ends parsing, so "--help --bogus" fails instead of printing the
      // help.
      return fail("kelpa does not know the option \"" + arg + "\". Try \"kelpa --help\".");
    }
  }
  // Tested after the loop, so the pair is refused in either order.
  if (options.toggle && options.background) {
    return fail("kelpa cannot both show its panel (--toggle) and start hidden (--background).");
  }
  return options;
}

std::string app_usage() {
  // run() writes this with fputs, which adds no newline, so the text must end in its own.
  return "Usage: kelpa [OPTION]\n"
         "A quick-capture Markdown notebook that lives in the tray.\n"
         "Launching kelpa shows its panel; launching it again while it runs\n"
         "shows or hides the panel.\n"
         "\n"
         "  --toggle      show or hide the panel of the running kelpa (starts kelpa\n"
         "                with its panel shown when none runs); bind this command\n"
         "                to a key in your desktop's keyboard settings\n"
         "  --background  start with the panel hidden (how kelpa starts at login)\n"
         "  --automation  let WebDriver drive the page (end-to-end tests)\n"
         "  --help        print this help and exit\n"
         "  --version     print kelpa's version and exit\n";
}

}  // namespace kelpa::gtk
