/*
 * Runs test work in a separate process and collects what it produces. run_program spawns an
 * external program, feeds its input and gathers both outputs in one poll loop; run_in_child forks
 * and sends a function's string back through a pipe. In both, the parent closes its copies of the
 * child's pipe ends before reading, because end of file arrives only once no writer is left, and
 * reaps the child after reading.
 */
#include "testing/programs.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "testing/privileges.hpp"

extern char** environ;

namespace kelpa::testing {

RunResult run_program(const std::vector<std::string>& argv, const std::string& input) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the program; the copies dup2 makes on 0, 1
  // and 2 lack the flag and survive.
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The argument array must end in a null pointer; the strings still belong to `argv`.
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  if (spawned != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    result.err = "spawn failed";
    return result;
  }
  std::size_t written = 0;
  bool in_open = true;
  if (input.empty()) {
    close(in_pipe[1]);
    in_open = false;
  } else {
    // A blocking write of a large input could stall while the child is itself stuck on a full
    // output pipe, so neither side would move on.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  }
  bool out_open = true, err_open = true;
  char buffer[65536];
  while (out_open || err_open) {
    // poll ignores negative descriptors and reports no events for them, which is how finished
    // streams drop out.
    pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_open ? in_pipe[1] : -1, POLLOUT, 0}};
    if (!out_open) fds[0].fd = -1;
    if (!err_open) fds[1].fd = -1;
    poll(fds, 3, -1);
    // Any event counts, not just POLLIN: a hang-up must reach read, whose 0 ends the stream.
    if (fds[0].revents) {
      ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
      if (n <= 0) out_open = false; else result.out.append(buffer, static_cast<std::size_t>(n));
    }
    if (fds[1].revents) {
      ssize_t n = read(err_pipe[0], buffer, sizeof buffer);
      if (n <= 0) err_open = false; else result.err.append(buffer, static_cast<std::size_t>(n));
    }
    if (in_open && fds[2].revents) {
      ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        // Closing gives the child end of file on its standard input.
        close(in_pipe[1]);
        in_open = false;
      }
    }
  }
  // Still open when the child closed both outputs before taking all its input; closed before
  // waitpid so a child still reading can finish.
  if (in_open) close(in_pipe[1]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is reported as a shell does: SIGKILL, 9, becomes 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

namespace {
// One write may take only part of the text, so it repeats from where the last one stopped and
// gives up on an error.
void write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}
}  // namespace

std::string run_in_child(const std::function<std::string()>& body, const ChildLimits& limits) {
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(answer[0]);
    if (limits.seconds > 0) alarm(limits.seconds);  // SIGALRM ends the child
    if (limits.unprivileged && !become_unprivileged()) {
      write_all(answer[1], "(the child could not become the user nobody)");
      _exit(1);
    }
    write_all(answer[1], body());
    // No exit handlers: they belong to the test process (its test report,
    // the leak check).
    _exit(0);
  }
  close(answer[1]);
  std::string text;
  char buffer[65536];
  // Reads to end of file before waiting: a child with an answer larger than the pipe holds could
  // not exit until someone drained it.
  for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  close(answer[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    return "(the child ended by signal " + std::to_string(WTERMSIG(status)) +
           (WTERMSIG(status) == SIGALRM ? ", its time limit" : "") + ", after answering \"" + text + "\")";
  }
  return text;
}

}  // namespace kelpa::testing
