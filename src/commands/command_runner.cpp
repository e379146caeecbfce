#include "commands/command_runner.hpp"

#include <mutex>
#include <utility>

namespace kelpa::commands {

struct CommandRunner::Wake {
  std::mutex mutex;
  CommandRunner* runner = nullptr;  // null once the runner is gone
  bool posted = false;              // a collecting job is on its way
};

CommandRunner::CommandRunner(CommandDispatcher& dispatcher, PostToOwner post)
    : dispatcher_(dispatcher), post_(std::move(post)), wake_(std::make_shared<Wake>()), worker_([this] { wake(); }) {
  wake_->runner = this;
}

CommandRunner::~CommandRunner() {
  drain();
  std::lock_guard lock(wake_->mutex);
  wake_->runner = nullptr;
}

void CommandRunner::run(std::string name, std::string json_args, Done done) {
  run_with_bytes(std::move(name), std::move(json_args), {}, {}, std::move(done));
}

void CommandRunner::run_with_bytes(std::string name, std::string json_args, std::string bytes_key,
                                   std::vector<std::uint8_t> bytes, Done done) {
  // The one lookup of the call: the row says where it runs, then runs there.
  const CommandRow* row = CommandDispatcher::find(name);
  if (row == nullptr) {
    done(CommandDispatcher::unknown_command(name));
    return;
  }
  if (!row->runs_on_worker) {
    done(dispatcher_.run_json(*row, std::move(json_args), bytes_key, std::move(bytes)));
    return;
  }
  worker_.post(
      [this, row, json_args = std::move(json_args), bytes_key = std::move(bytes_key),
       bytes = std::move(bytes)]() mutable {
        return dispatcher_.run_json(*row, std::move(json_args), bytes_key, std::move(bytes));
      },
      std::move(done));
}

void CommandRunner::drain() { worker_.drain(); }

// Called on the worker thread: one job on the owner's thread collects every
// answer that is waiting by the time it runs.
void CommandRunner::wake() {
  {
    std::lock_guard lock(wake_->mutex);
    if (wake_->posted) return;
    wake_->posted = true;
  }
  post_([wake = wake_] {
    CommandRunner* runner;
    {
      std::lock_guard lock(wake->mutex);
      wake->posted = false;
      runner = wake->runner;
    }
    // The runner goes only on this same thread, so it cannot go meanwhile.
    if (runner != nullptr) runner->worker_.deliver();
  });
}

}  // namespace kelpa::commands
