#pragma once
// The command table: the named commands through which the page reaches the
// notebook storage and the shell. Names match exactly; arguments are decoded
// by key and type in one step before the operation runs.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_args.hpp"
#include "commands/shell_services.hpp"

namespace kelpa::commands {

// One answer: the result as JSON text, or the rejection text for the user.
struct Reply {
  bool ok = false;
  std::string body;

  static Reply success(std::string json) { return Reply{true, std::move(json)}; }
  static Reply rejection(std::string message) { return Reply{false, std::move(message)}; }
};

struct CommandRow {
  std::string_view name;
  std::function<Reply(CommandArgs&, ShellServices&)> run;
};

// All commands, in one place.
const std::vector<CommandRow>& command_rows();

// Serves requests one at a time: a second request waits for the first.
class CommandDispatcher {
 public:
  explicit CommandDispatcher(ShellServices& shell) : shell_(shell) {}

  Reply dispatch(std::string_view name, CommandArgs args);
  Reply dispatch_json(std::string_view name, std::string json_args);

  static bool has_command(std::string_view name);

 private:
  ShellServices& shell_;
  std::mutex busy_;
};

}  // namespace kelpa::commands
