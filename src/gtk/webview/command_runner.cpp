/*
 * Sends each command either straight to the dispatcher or to the worker, and brings worker answers
 * back through a GLib idle source. The worker calls wake(), which queues on_answers on the main
 * context, and that delivers what has finished. `wake_source_` is shared by both threads and
 * guarded by `wake_mutex_`.
 */
#include "gtk/webview/command_runner.hpp"

#include <utility>

namespace kelpa::gtk {

CommandRunner::CommandRunner(commands::CommandDispatcher& dispatcher)
    : dispatcher_(dispatcher), worker_([this] { wake(); }) {}

CommandRunner::~CommandRunner() {
  // Draining comes first, since a command still running could queue another wake; the source left
  // over is then removed before it can fire on a destroyed runner.
  drain();
  std::lock_guard lock(wake_mutex_);
  if (wake_source_ != 0) g_source_remove(wake_source_);
  wake_source_ = 0;
}

void CommandRunner::run(std::string name, std::string json_args, std::function<void(commands::Reply)> done) {
  run_with_bytes(std::move(name), std::move(json_args), {}, {}, std::move(done));
}

void CommandRunner::run_with_bytes(std::string name, std::string json_args, std::string bytes_key,
                                   std::vector<std::uint8_t> bytes, std::function<void(commands::Reply)> done) {
  if (!commands::CommandDispatcher::runs_on_worker(name)) {
    done(dispatcher_.dispatch_json_with_bytes(name, std::move(json_args), bytes_key, std::move(bytes)));
    return;
  }
  worker_.post(
      [this, name = std::move(name), json_args = std::move(json_args), bytes_key = std::move(bytes_key),
       bytes = std::move(bytes)]() mutable {
        return dispatcher_.dispatch_json_with_bytes(name, std::move(json_args), bytes_key, std::move(bytes));
      },
      std::move(done));
}

void CommandRunner::drain() { worker_.drain(); }

// Called on the worker thread: one idle callback on the default main
// context collects every answer that is waiting by the time it runs.
void CommandRunner::wake() {
  std::lock_guard lock(wake_mutex_);
  if (wake_source_ != 0) return;
  wake_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &CommandRunner::on_answers, this, nullptr);
}

gboolean CommandRunner::on_answers(gpointer self) {
  auto* runner = static_cast<CommandRunner*>(self);
  {
    std::lock_guard lock(runner->wake_mutex_);
    // Cleared before deliver(), so an answer finishing during delivery queues a new source instead
    // of relying on this one. The lock is released by then, so the worker can call wake() while
    // callbacks run.
    runner->wake_source_ = 0;
  }
  runner->worker_.deliver();
  return G_SOURCE_REMOVE;
}

}  // namespace kelpa::gtk
