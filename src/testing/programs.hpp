#pragma once
// Running a program, or a piece of the test itself in a child process, and
// collecting what it answered.

#include <functional>
#include <string>
#include <vector>

namespace kelpa::testing {

// The result of running a program.
struct RunResult {
  int exit_code = -1;  // 128 + the signal's number when a signal ended it
  std::string out;
  std::string err;
};

// Runs argv (no shell), feeding `input` on standard input.
RunResult run_program(const std::vector<std::string>& argv, const std::string& input = "");

struct ChildLimits {
  // As the user nobody when the tests run as root (see privileges.hpp).
  bool unprivileged = false;
  // Killed after this many seconds; 0 for no limit.
  unsigned seconds = 0;
};

// Runs `body` in a forked child of the test process and answers the text it
// returned. For calls the test process itself must not make: under another
// user, under a resource limit the body sets, or one that might never
// return. A child that ends without answering (a signal, the time limit)
// gives a text that says so, which no expected answer equals.
std::string run_in_child(const std::function<std::string()>& body, const ChildLimits& limits = {});

}  // namespace kelpa::testing
