/*
 * Carries jobs to one thread and their replies back through two queues that share a mutex. Jobs,
 * `done` callbacks and wake_ all run outside the lock, so a slow job does not block post().
 * drain() joins the thread before its last deliver(), so no reply can arrive after it.
 */
#include "commands/command_worker.hpp"

namespace kelpa::commands {

// thread_ is the last member declared, so the mutex and both queues exist before loop() uses them.
CommandWorker::CommandWorker(std::function<void()> wake) : wake_(std::move(wake)), thread_([this] { loop(); }) {}

CommandWorker::~CommandWorker() { drain(); }

void CommandWorker::post(Job job, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      tasks_.push_back(Task{std::move(job), std::move(done)});
      queued_.notify_one();
      return;
    }
  }
  done(job());
}

void CommandWorker::deliver() {
  for (;;) {
    Answer answer;
    {
      std::lock_guard lock(mutex_);
      if (answers_.empty()) return;
      answer = std::move(answers_.front());
      answers_.pop_front();
    }
    // Outside the lock: a `done` may post the next command.
    answer.done(std::move(answer.reply));
  }
}

void CommandWorker::drain() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopping_ = true;
    queued_.notify_one();
  }
  thread_.join();
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  deliver();
}

void CommandWorker::loop() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Stopping still finishes what was queued before it.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    Reply reply = task.job();
    {
      std::lock_guard lock(mutex_);
      answers_.push_back(Answer{std::move(task.done), std::move(reply)});
    }
    // Called after the answer is queued, so the deliver() it prompts finds it.
    wake_();
  }
}

}  // namespace kelpa::commands
