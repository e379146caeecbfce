#include "desktop/child_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

extern char** environ;

namespace kelpa::desktop {

namespace {

// The started child's pid, or the errno that kept it from starting.
struct Started {
  pid_t pid = 0;
  int error = 0;
};

Started start_child(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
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
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  const int started = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? Started{pid, 0} : Started{0, started};
}


// The child's wait status once it has ended; with `block` false, nothing
// while it still runs.
std::optional<int> collect(pid_t pid, bool block) {
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, block ? 0 : WNOHANG);
  } while (waited < 0 && errno == EINTR);
  if (waited == 0) return std::nullopt;
  // A child we cannot wait for any more has ended as far as we can tell;
  // report it as failed rather than waiting for ever.
  if (waited < 0) return -1;
  return status;
}

// What a wait status from `collect` says of the run.
ChildOutcome outcome_of(int status) {
  return ChildOutcome{0, status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

}  // namespace

ChildOutcome run_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
  const Started child = start_child(program, arguments);
  if (child.error != 0) return ChildOutcome{child.error, false};
  return outcome_of(*collect(child.pid, true));
}

ChildOutcome run_and_wait_up_to(const std::string& program, const std::vector<std::string>& arguments,
                                std::chrono::milliseconds patience) {
  const Started child = start_child(program, arguments);
  if (child.error != 0) return ChildOutcome{child.error, false};
  constexpr auto kPoll = std::chrono::milliseconds(10);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    if (const auto status = collect(child.pid, false)) return outcome_of(*status);
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPoll);
  }
  std::thread([pid = child.pid] { collect(pid, true); }).detach();
  return ChildOutcome{0, false, true};
}

}  // namespace kelpa::desktop
