#include "commands/command_table.hpp"

#include <algorithm>

#include "commands/command_decoding.hpp"
#include "desktop/opener.hpp"
#include "notes/notebook.hpp"

namespace kelpa::commands {

using namespace commands;

const std::vector<CommandRow>& command_rows() {
  static const std::vector<CommandRow> rows = {
      row<String, String>("open_daily_note", {"folderPath", "dateKey"},
                          [](ShellServices&, std::string folder, std::string date_key) {
                            return notes::open_daily_note(folder, date_key);
                          }),
      row<String>("list_library_notes", {"folderPath"},
                  [](ShellServices&, std::string folder) { return notes::list_library_notes(folder); }),
      row<String>("list_library_folders", {"folderPath"},
                  [](ShellServices&, std::string folder) { return notes::list_library_folders(folder); }),
      row<String, String>("open_library_note", {"folderPath", "noteId"},
                          [](ShellServices&, std::string folder, std::string note_id) {
                            return notes::open_library_note(folder, note_id);
                          }),
      row<String, String, OptionalString>(
          "create_library_note", {"folderPath", "title", "directory"},
          [](ShellServices&, std::string folder, std::string title, std::optional<std::string> directory) {
            return notes::create_library_note(folder, title, directory);
          }),
      row<String, String>("create_library_folder", {"folderPath", "directory"},
                          [](ShellServices&, std::string folder, std::string directory) {
                            return notes::create_library_folder(folder, directory);
                          }),
      row<String, String, String>("rename_library_note", {"folderPath", "noteId", "title"},
                                  [](ShellServices&, std::string folder, std::string note_id, std::string title) {
                                    return notes::rename_library_note(folder, note_id, title);
                                  }),
      row<String, String>("delete_library_folder", {"folderPath", "directory"},
                          [](ShellServices&, std::string folder, std::string directory) {
                            return notes::delete_library_folder(folder, directory);
                          }),
      row<String>("delete_note", {"filePath"},
                  [](ShellServices&, std::string file_path) { return notes::delete_note(file_path); }),
      row<String, String>("save_note", {"filePath", "content"},
                          [](ShellServices&, std::string file_path, std::string content) {
                            return notes::save_note(file_path, content);
                          }),
      row<String, Bytes, OptionalString>(
          "save_pasted_image", {"noteFilePath", "bytes", "mimeType"},
          [](ShellServices&, std::string note_file_path, std::vector<std::uint8_t> bytes,
             std::optional<std::string> mime_type) { return notes::save_pasted_image(note_file_path, bytes, mime_type); }),
      row<String>("reveal_note_in_finder", {"filePath"},
                  [](ShellServices&, std::string file_path) { return desktop::reveal_note_in_finder(file_path); }),
      row<String>("open_note_in_default_app", {"filePath"},
                  [](ShellServices&, std::string file_path) { return desktop::open_note_in_default_app(file_path); }),
      row<>("toggle_main_window", {}, [](ShellServices& shell) { return shell.toggle_main_window(); }),
      row<>("hide_main_window", {}, [](ShellServices& shell) { return shell.hide_main_window(); }),
      row<Boolean>("set_panel_auto_hide", {"enabled"},
                   [](ShellServices& shell, bool enabled) {
                     shell.set_panel_auto_hide(enabled);
                     return ok_status();
                   }),
      row<String>("sync_global_shortcut", {"shortcut"},
                  [](ShellServices& shell, std::string shortcut) { return shell.sync_global_shortcut(shortcut); }),
      row<>("list_system_fonts", {}, [](ShellServices& shell) { return shell.list_system_fonts(); }),
  };
  return rows;
}

namespace {
const CommandRow* find_row(std::string_view name) {
  const auto& rows = command_rows();
  auto it = std::find_if(rows.begin(), rows.end(), [&](const CommandRow& r) { return r.name == name; });
  return it == rows.end() ? nullptr : &*it;
}

std::string unknown_command(std::string_view name) {
  return "kelpa has no command named " + json_quote(name) + ".";
}
}  // namespace

bool CommandDispatcher::has_command(std::string_view name) { return find_row(name) != nullptr; }

Reply CommandDispatcher::dispatch(std::string_view name, CommandArgs args) {
  const CommandRow* command = find_row(name);
  if (command == nullptr) return Reply::rejection(unknown_command(name));
  std::lock_guard lock(busy_);
  return command->run(args, shell_);
}

Reply CommandDispatcher::dispatch_json(std::string_view name, std::string json_args) {
  if (!has_command(name)) return Reply::rejection(unknown_command(name));
  auto args = decode_json_args(std::move(json_args));
  if (!args.ok()) {
    return Reply::rejection("Invalid arguments for the command " + json_quote(name) + ": " + args.error() + ".");
  }
  return dispatch(name, std::move(args).value());
}

std::string argument_rejection(std::string_view command, std::string_view key, std::string_view expected,
                               const ArgValue* found) {
  std::string message = "Invalid arguments for the command " + json_quote(command) + ": the key " + json_quote(key);
  if (found == nullptr) return message + " is missing; it must be " + std::string(expected) + ".";
  return message + " must be " + std::string(expected) + ", not " + describe_arg(*found) + ".";
}

}  // namespace kelpa::commands
