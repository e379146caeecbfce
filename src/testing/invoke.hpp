#pragma once
// Running the real kelpa-invoke, as scripts do: for the tests of what the
// program itself does (its arguments, exit codes and JSON answers) and of
// the commands that only it runs without the desktop app.

#include <filesystem>
#include <string>
#include <vector>

#include "testing/programs.hpp"

namespace kelpa::testing {

// How to run one call; the defaults run it plainly.
struct Invocation {
  // Standard input, read when the arguments are "-".
  std::string input{};
  // NAME=value settings added to the environment of the call.
  std::vector<std::string> environment{};
  // The working folder; the test's own when empty.
  std::filesystem::path folder{};
  // As the user nobody when the tests run as root (see privileges.hpp).
  bool unprivileged = false;
  // Killed after this many seconds (exit code 137); 0 for no limit. A call
  // that would wait for ever then fails its test instead of hanging it.
  unsigned seconds = 0;
};

// The built kelpa-invoke.
const std::string& kelpa_invoke_path();

// kelpa-invoke COMMAND JSON-ARGS.
RunResult invoke(const std::string& command, const std::string& json_args, const Invocation& how = {});
// kelpa-invoke with exactly these arguments after the program's name (none,
// options, too many).
RunResult invoke_with_arguments(const std::vector<std::string>& arguments, const Invocation& how = {});

}  // namespace kelpa::testing
