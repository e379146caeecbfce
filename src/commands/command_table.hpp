#pragma once
// The command table: the named commands through which the page reaches the
// notebook storage and the shell. Names match exactly; arguments are decoded
// by key and type in one step before the operation runs.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_args.hpp"
#include "commands/shell_services.hpp"

namespace kelpa::commands {

// One answer: the result as JSON text, or the rejection text for the user.
// A rejection also says how far the request got, for transports that answer
// with a status of their own.
struct Reply {
  enum class Stage { ran, unknown_command, invalid_arguments };

  bool ok = false;
  std::string body;
  Stage stage = Stage::ran;

  static Reply success(std::string json) { return Reply{true, std::move(json)}; }
  static Reply rejection(std::string message, Stage stage = Stage::ran) {
    return Reply{false, std::move(message), stage};
  }
};

struct CommandRow {
  std::string_view name;
  // The keys the command reads, in the order it reads them.
  std::vector<std::string_view> argument_keys;
  std::function<Reply(CommandArgs&, ShellServices&)> run;
  // Reads or writes the notebook (or waits on a helper program), so the
  // desktop app runs it on its worker thread, never on the main loop. Such a
  // row must not touch the ShellServices, which belong to the main loop,
  // save clipboard_image(), which is made to be called from the worker.
  bool runs_on_worker = false;
};

// All commands, in one place.
const std::vector<CommandRow>& command_rows();

// Finds a command by name, decodes its arguments and runs it.
class CommandDispatcher {
 public:
  explicit CommandDispatcher(ShellServices& shell) : shell_(shell) {}

  // The row named exactly `name`, or null. A caller that must choose the
  // thread first looks the row up once here and then runs it with run_json().
  static const CommandRow* find(std::string_view name);
  // The answer to a call of a name the table does not have.
  static Reply unknown_command(std::string_view name);

  Reply dispatch(std::string_view name, CommandArgs args);
  Reply dispatch_json(std::string_view name, std::string json_args);
  // Decodes the JSON arguments and runs the row; with a `bytes_key`, one large
  // byte argument that arrived beside the JSON joins them under that key. A
  // worker row is safe to run so from any one thread at a time, since it
  // touches nothing but its own arguments.
  Reply run_json(const CommandRow& row, std::string json_args, const std::string& bytes_key = {},
                 std::vector<std::uint8_t> bytes = {});

 private:
  ShellServices& shell_;
};

}  // namespace kelpa::commands
