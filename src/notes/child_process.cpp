/*
 * Starts a program with posix_spawnp and blocks until it ends. The argument list, the output
 * redirection and the signal setup are prepared first, handed over in one call and released before
 * the wait. A failed start comes back as an error number; a program that ran is judged by its exit
 * status alone.
 */
#include "notes/child_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kelpa {

ChildOutcome run_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // Two extra places: the program's own name in front and the closing null pointer. The entries
  // point into the caller's strings, which outlive the call.
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);

  // The web view ignores SIGPIPE and may block signals on this thread; the
  // helper should start with the ordinary dispositions and an empty mask.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  // Without these flags the signal set and the mask stored above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  // The error number is the return value here; errno is not consulted.
  const int started = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return ChildOutcome{started, false};

  int status = 0;
  pid_t waited;
  // A signal caught by this process can interrupt the wait while the helper is still running, so
  // EINTR waits again.
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return ChildOutcome{0, false};
  return ChildOutcome{0, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

}  // namespace kelpa
