#pragma once
// The thread that file-system commands run on, so a slow disk never holds up
// the panel: jobs run one at a time in the order they arrive, and each answer
// waits until the owner's thread collects it with deliver().

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "commands/command_table.hpp"

namespace kelpa::commands {

class CommandWorker {
 public:
  using Job = std::function<Reply()>;
  using Done = std::function<void(Reply)>;

  // `wake` is called on the worker thread whenever an answer waits; it must
  // get deliver() called on the owner's thread soon (the desktop app posts it
  // to the main loop).
  explicit CommandWorker(std::function<void()> wake);
  ~CommandWorker();  // drain()
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  // Queues `job`; `done` later receives its answer on the owner's thread.
  // After drain() nothing is queued any more: the job runs at once and
  // `done` is called before this returns, so no save is ever dropped.
  void post(Job job, Done done);

  // Hands every waiting answer to its `done`, in order, on the calling thread.
  void deliver();

  // Finishes every queued job, ends the thread and delivers every answer.
  // Quitting calls this so a save in flight reaches the disk first.
  void drain();

 private:
  struct Task {
    Job job;
    Done done;
  };
  struct Answer {
    Done done;
    Reply reply;
  };

  void loop();

  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Task> tasks_;
  std::deque<Answer> answers_;
  bool stopping_ = false;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace kelpa::commands
