/*
 * Launches Xvfb, learns its display number through a pipe, and ends and reaps the process on
 * destruction. The constructor reports its own failures through failure_ and leaves display_
 * empty, so a caller has to look at display() before using the server.
 */
#include "testing/xvfb.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace kelpa::testing {

Xvfb::Xvfb() {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    failure_ = "pipe failed";
    return;
  }
  // The child gets the write end as fd 3 (dup2 clears close-on-exec there).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or the read below would never see end of file when
  // Xvfb exits without answering.
  close(ready[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(ready[0]);
    failure_ = "could not start Xvfb";
    return;
  }

  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{ready[0], POLLIN, 0};
    // Waking every 200 ms lets the loop recheck the 20-second deadline even when nothing arrives.
    if (poll(&fd, 1, 200) <= 0) continue;
    char c = 0;
    // End of file or an error stops the wait; otherwise digits are gathered up to the newline, so
    // "99\n" becomes ":99".
    if (read(ready[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(ready[0]);
  if (number.empty()) {
    failure_ = "Xvfb did not report a display";
    return;
  }
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  // Without a started child there is nothing to stop, and kill with -1 would signal far more than
  // one process.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

}  // namespace kelpa::testing
