#pragma once
// Where the page's commands run: the window commands at once on the main
// loop, the file-system commands on the worker thread, their answers back on
// the main loop. A slow disk then never stops the panel, the tray icon or the
// shortcut.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/command_worker.hpp"

namespace kelpa::gtk {

class CommandRunner {
 public:
  explicit CommandRunner(commands::CommandDispatcher& dispatcher);
  ~CommandRunner();
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // Runs the command; `done` receives the answer on the main loop, at once
  // for a window command and once the worker is through for the others.
  void run(std::string name, std::string json_args, std::function<void(commands::Reply)> done);
  // The same with one large byte argument that arrived beside the JSON.
  void run_with_bytes(std::string name, std::string json_args, std::string bytes_key, std::vector<std::uint8_t> bytes,
                      std::function<void(commands::Reply)> done);

  // Finishes every queued command (a save in flight reaches the disk) and
  // delivers its answer; later commands run at once. Quitting calls this.
  void drain();

 private:
  static gboolean on_answers(gpointer self);
  void wake();

  commands::CommandDispatcher& dispatcher_;
  std::mutex wake_mutex_;
  guint wake_source_ = 0;
  commands::CommandWorker worker_;  // last: its thread ends before the rest goes
};

}  // namespace kelpa::gtk
