#pragma once
// Running a desktop helper program (xdg-open, gdbus) and waiting for it.
// Arguments go straight to the program: no shell ever reads them.

#include <string>
#include <vector>

namespace kelpa {

struct ChildOutcome {
  // errno when the program could not be started; 0 when it ran.
  int start_error = 0;
  // True when it ran and exited with status 0 (a signal counts as failure).
  bool succeeded = false;
};

// Starts `program`, found through PATH, with `arguments`, and waits for it to
// end. Its standard input and error are ours; its standard output goes to our
// standard error, so a helper's chatter never mixes into an answer that the
// caller prints on standard output.
ChildOutcome run_and_wait(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace kelpa
