#include "gtk/app_options.hpp"

namespace kelpa::gtk {

namespace {
std::string unknown(const std::string& arg) {
  return "kelpa does not know the option \"" + arg + "\". Try \"kelpa --help\".";
}
}  // namespace

Result<AppOptions> parse_app_options(const std::vector<std::string>& args) {
  AppOptions options;
  constexpr std::string_view kAppendEquals = "--append=";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
    } else if (arg == "--append" || arg.starts_with(kAppendEquals)) {
      if (options.append) return fail("kelpa takes one --append at a time.");
      if (arg == "--append") {
        // The next argument is the text whatever it looks like: a note may
        // well start with "--".
        if (i + 1 == args.size()) {
          return fail("--append needs the text to add, or \"-\" to read it from standard input.");
        }
        options.append = args[++i];
      } else {
        options.append = arg.substr(kAppendEquals.size());
      }
    } else if (arg == "--task") {
      options.task = true;
    } else if (arg == "--time") {
      options.time = true;
    } else {
      return fail(unknown(arg));
    }
  }
  if ((options.task || options.time) && !options.append) {
    return fail(std::string(options.task ? "--task" : "--time") + " goes with --append TEXT.");
  }
  if (options.append && options.toggle) return fail("--append and --toggle cannot be used together.");
  if (options.toggle && options.background) {
    return fail("kelpa cannot both show its panel (--toggle) and start hidden (--background).");
  }
  return options;
}

std::string app_usage() {
  return "Usage: kelpa [OPTION]\n"
         "A quick-capture Markdown notebook that lives in the tray.\n"
         "Launching kelpa shows its panel; launching it again while it runs\n"
         "shows or hides the panel.\n"
         "\n"
         "  --toggle      show or hide the panel of the running kelpa (starts kelpa\n"
         "                with its panel shown when none runs); bind this command\n"
         "                to a key in your desktop's keyboard settings\n"
         "  --background  start with the panel hidden (how kelpa starts at login)\n"
         "  --append TEXT add TEXT to the end of today's note, as a paragraph of\n"
         "                its own; \"-\" reads the text from standard input. Goes\n"
         "                through the running kelpa (started hidden when none\n"
         "                runs) and returns once the text is saved (exit 0), or\n"
         "                says why not (exit 1)\n"
         "  --task        with --append: add the text as an open task (- [ ] TEXT)\n"
         "  --time        with --append: put the time of day before the text (14:05)\n"
         "  --automation  let WebDriver drive the page (end-to-end tests)\n"
         "  --help        print this help and exit\n"
         "  --version     print kelpa's version and exit\n"
         "\n"
         "Examples:\n"
         "  kelpa --append \"Call the bank about the invoice\"\n"
         "  kelpa --task --time --append \"Send the slides\"\n"
         "  xclip -o -selection primary | kelpa --append -\n";
}

}  // namespace kelpa::gtk
