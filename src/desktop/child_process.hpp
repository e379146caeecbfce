#pragma once
// Running a desktop helper program (xdg-open, gdbus) and waiting for it.
// Arguments go straight to the program: no shell ever reads them.

#include <chrono>
#include <string>
#include <vector>

namespace kelpa::desktop {

struct ChildOutcome {
  // errno when the program could not be started; 0 when it ran.
  int start_error = 0;
  // True when it ran and exited with status 0 (a signal counts as failure).
  bool succeeded = false;
  // True when it was still running when the wait ran out (see
  // run_and_wait_up_to); it then goes on by itself.
  bool still_running = false;
};

// Starts `program`, found through PATH, with `arguments`, and waits for it to
// end. Its standard input and error are ours; its standard output goes to our
// standard error, so a helper's chatter never mixes into an answer that the
// caller prints on standard output.
ChildOutcome run_and_wait(const std::string& program, const std::vector<std::string>& arguments);

// The same, but waits at most `patience`. A program still running then is
// left to run, and a background thread collects its exit so no zombie stays.
// xdg-open without a desktop environment starts the application in the
// foreground and lasts as long as it does; waiting for that would freeze
// the caller until the user closes the other application.
ChildOutcome run_and_wait_up_to(const std::string& program, const std::vector<std::string>& arguments,
                                std::chrono::milliseconds patience);

}  // namespace kelpa::desktop
