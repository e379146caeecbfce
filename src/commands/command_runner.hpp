#pragma once
// Where the page's commands run: the window commands at once on the owner's
// thread (the desktop app's main loop), the file-system commands on the
// worker thread, their answers back on the owner's thread. A slow disk then
// never stops the panel, the tray icon or the shortcut.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/command_worker.hpp"

namespace kelpa::commands {

class CommandRunner {
 public:
  // Runs a job on the owner's thread soon; callable from any thread. The
  // desktop app posts it to its main loop.
  using PostToOwner = std::function<void(std::function<void()>)>;
  using Done = std::function<void(Reply)>;

  CommandRunner(CommandDispatcher& dispatcher, PostToOwner post);
  ~CommandRunner();  // drain()
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // Runs the command; `done` receives the answer on the owner's thread, at
  // once for a window command (or a name the table lacks) and once the
  // worker is through for the others.
  void run(std::string name, std::string json_args, Done done);
  // The same with one large byte argument that arrived beside the JSON.
  void run_with_bytes(std::string name, std::string json_args, std::string bytes_key, std::vector<std::uint8_t> bytes,
                      Done done);

  // Finishes every queued command (a save in flight reaches the disk) and
  // delivers its answer; later commands run at once. Quitting calls this.
  void drain();

 private:
  // Shared with the jobs posted to the owner: one that runs after the
  // runner is gone finds no runner and does nothing.
  struct Wake;
  void wake();

  CommandDispatcher& dispatcher_;
  PostToOwner post_;
  std::shared_ptr<Wake> wake_;
  CommandWorker worker_;  // last: its thread ends before the rest goes
};

}  // namespace kelpa::commands
