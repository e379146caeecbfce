/*
 * Builds the command line for kelpa-invoke, with optional wrappers in front, and hands it to
 * run_program.
 */
#include "testing/invoke.hpp"

#include "testing/privileges.hpp"

namespace kelpa::testing {

const std::string& kelpa_invoke_path() {
  static const std::string path = KELPA_INVOKE_PATH;
  return path;
}

RunResult invoke(const std::string& command, const std::string& json_args, const Invocation& how) {
  return invoke_with_arguments({command, json_args}, how);
}

RunResult invoke_with_arguments(const std::vector<std::string>& arguments, const Invocation& how) {
  std::vector<std::string> argv;
  // Wrappers nest from the outside in: 5 seconds and folder /tmp give "timeout -s KILL 5 env -C
  // /tmp", then the program.
  if (how.seconds > 0) argv.insert(argv.end(), {"timeout", "-s", "KILL", std::to_string(how.seconds)});
  if (!how.environment.empty() || !how.folder.empty()) {
    argv.push_back("env");
    // env takes options only before the NAME=value settings, so -C goes first.
    if (!how.folder.empty()) argv.insert(argv.end(), {"-C", how.folder.string()});
    argv.insert(argv.end(), how.environment.begin(), how.environment.end());
  }
  argv.push_back(kelpa_invoke_path());
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_program(how.unprivileged ? as_unprivileged(std::move(argv)) : argv, how.input);
}

}  // namespace kelpa::testing
