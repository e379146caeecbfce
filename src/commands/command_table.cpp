/*
 * Binds each command name to its argument keys, their types and one operation in a single static
 * table, and runs those rows for CommandDispatcher. A call looks up its row by name first; JSON
 * text is then turned into CommandArgs, and the row's run takes the arguments by key and calls the
 * operation. Keys, types and operation parameters pair up by position, so a change to one list
 * needs the same change in the others. A failed lookup or decoding becomes a rejection Reply that
 * names the command, and the operation is not run.
 */
#include "commands/command_table.hpp"

#include <algorithm>

#include "commands/command_decoding.hpp"
#include "commands/grouped_listing.hpp"
#include "desktop/autostart.hpp"
#include "desktop/opener.hpp"
#include "notes/library_search.hpp"
#include "notes/note_conflicts.hpp"
#include "notes/notebook.hpp"

namespace kelpa::commands {

namespace {
// Marks a row as one that reaches the disk or a helper program.
CommandRow on_worker(CommandRow row) {
  // The row comes in by value, so the flag is set before the row enters the const table. A row
  // listed without this wrapper keeps the default false and stays on the main loop.
  row.runs_on_worker = true;
  return row;
}

// The clipboard's image stored as a pasted one: the bytes go from the
// clipboard to the disk without crossing to the page and back.
Result<notes::PastedImage> save_clipboard_image(ShellServices& shell, std::string note_file_path) {
  // A failed clipboard read returns here with its own error, before anything is written for the
  // note.
  auto image = shell.clipboard_image();
  if (!image.ok()) return std::move(image).take_error();
  return notes::save_pasted_image(note_file_path, image.value().bytes, image.value().mime_type);
}
}  // namespace

// The table is built on the first call, and C++ makes that safe even when two threads call at
// once. It is const and lives until the program ends, so references and row pointers taken from it
// stay valid.
const std::vector<CommandRow>& command_rows() {
  static const std::vector<CommandRow> rows = {
      on_worker(row<String, String, OptionalString, OptionalFlag>(
          "open_daily_note", {"folderPath", "dateKey", "templatePath", "carryTasks"}, notes::open_daily_note)),
      on_worker(row<String, OptionalString, String, OptionalFlag>(
          "append_daily_note", {"folderPath", "dateKey", "text", "task"}, notes::append_daily_note)),
      on_worker(row<String>("list_library_notes", {"folderPath"}, notes::list_library_notes)),
      on_worker(row<String>("list_library_notes_grouped", {"folderPath"}, list_library_notes_grouped)),
      on_worker(row<String>("list_library_folders", {"folderPath"}, notes::list_library_folders)),
      on_worker(
          row<String, String>("search_library_notes", {"folderPath", "query"}, notes::search_library_notes)),
      on_worker(row<String, String>("search_notes", {"folderPath", "query"}, notes::search_notes)),
      on_worker(row<String, String>("open_library_note", {"folderPath", "noteId"}, notes::open_library_note)),
      on_worker(row<String, String, OptionalString>("create_library_note", {"folderPath", "title", "directory"},
                                                    notes::create_library_note)),
      on_worker(
          row<String, String>("create_library_folder", {"folderPath", "directory"}, notes::create_library_folder)),
      on_worker(row<String, String, String>("rename_library_note", {"folderPath", "noteId", "title"},
                                            notes::rename_library_note)),
      on_worker(
          row<String, String>("delete_library_folder", {"folderPath", "directory"}, notes::delete_library_folder)),
      on_worker(row<String>("delete_note", {"filePath"}, notes::delete_note)),
      on_worker(row<String, String, OptionalString, OptionalBoolean>(
          "save_note", {"filePath", "content", "baseVersion", "refuseIfChanged"},
          [](std::string file_path, std::string content, std::optional<std::string> base_version,
             std::optional<bool> refuse_if_changed) {
            // Only an explicit true refuses the save of a changed note. An absent refuseIfChanged
            // counts as false and selects keep_copy.
            return notes::save_note(file_path, content, base_version,
                                    refuse_if_changed.value_or(false) ? notes::WhenChanged::refuse
                                                                      : notes::WhenChanged::keep_copy);
          })),
      on_worker(row<String>("list_note_conflicts", {"folderPath"}, notes::list_note_conflicts)),
      on_worker(row<String, String, String>("open_note_conflict", {"folderPath", "notePath", "conflictPath"},
                                            notes::open_note_conflict)),
      on_worker(row<String, String, String, String, OptionalString, OptionalString>(
          "resolve_note_conflict", {"folderPath", "notePath", "conflictPath", "choice", "content", "baseVersion"},
          [](std::string folder_path, std::string note_path, std::string conflict_path, std::string choice,
             std::optional<std::string> content,
             std::optional<std::string> base_version) -> Result<notes::ResolvedConflict> {
            // Argument decoding accepts any string as the choice, so its name is checked here,
            // before the conflict is resolved. The declared return type lets the fail() branch and
            // the operation share one Result.
            const auto named = notes::conflict_choice_named(choice);
            if (!named) return fail("kelpa has no choice named " + json_quote(choice) + ".");
            return notes::resolve_note_conflict(folder_path, note_path, conflict_path, *named, content, base_version);
          })),
      on_worker(row<String, Bytes, OptionalString>("save_pasted_image", {"noteFilePath", "bytes", "mimeType"},
                                                   notes::save_pasted_image)),
      on_worker(row<String>("save_clipboard_image", {"noteFilePath"}, save_clipboard_image)),
      on_worker(row<String>("reveal_note_in_finder", {"filePath"}, desktop::reveal_note_in_finder)),
      on_worker(row<String>("open_note_in_default_app", {"filePath"}, desktop::open_note_in_default_app)),
      row<>("toggle_main_window", {}, [](ShellServices& shell) { return shell.toggle_main_window(); }),
      row<>("hide_main_window", {}, [](ShellServices& shell) { return shell.hide_main_window(); }),
      row<Boolean>("set_panel_auto_hide", {"enabled"},
                   [](ShellServices& shell, bool enabled) {
                     // The shell call returns nothing, so ok_status() supplies the outcome; the
                     // caller receives the JSON text null.
                     shell.set_panel_auto_hide(enabled);
                     return ok_status();
                   }),
      row<String>("sync_global_shortcut", {"shortcut"},
                  [](ShellServices& shell, std::string shortcut) { return shell.sync_global_shortcut(shortcut); }),
      row<>("list_system_fonts", {}, [](ShellServices& shell) { return shell.list_system_fonts(); }),
      row<>("get_tray_icon_state", {}, [](ShellServices& shell) { return shell.tray_icon_state(); }),
      on_worker(row<>("get_launch_at_login", {}, desktop::launch_at_login)),
      on_worker(row<Boolean>("set_launch_at_login", {"enabled"}, desktop::set_launch_at_login)),
      row<String>("watch_note", {"filePath"},
                  [](ShellServices& shell, std::string file_path) { return shell.watch_note(file_path); }),
      row<String, OptionalString>("answer_append", {"requestId", "message"},
                                  [](ShellServices& shell, std::string request_id, std::optional<std::string> message) {
                                    return shell.answer_append(request_id, message);
                                  }),
  };
  return rows;
}

// Compares whole names, case included: "Open_daily_note" and "open_daily_note " both end as null.
// The pointer leads into the static table, so the caller may keep it but does not own it.
const CommandRow* CommandDispatcher::find(std::string_view name) {
  const auto& rows = command_rows();
  auto it = std::find_if(rows.begin(), rows.end(), [&](const CommandRow& r) { return r.name == name; });
  return it == rows.end() ? nullptr : &*it;
}

// The stage lets a transport tell a wrong name from an operation that ran and failed, without
// reading the message text. The name comes from the caller, so json_quote() escapes whatever it
// holds.
Reply CommandDispatcher::unknown_command(std::string_view name) {
  return Reply::rejection("kelpa has no command named " + json_quote(name) + ".", Reply::Stage::unknown_command);
}

// Takes arguments that are already decoded, so no JSON is parsed. They are this call's own copy,
// which the row receives by non-const reference and may change.
Reply CommandDispatcher::dispatch(std::string_view name, CommandArgs args) {
  const CommandRow* command = find(name);
  if (command == nullptr) return unknown_command(name);
  return command->run(args, shell_);
}

// The name is looked up before the JSON is parsed, so an unknown name with malformed arguments is
// answered as an unknown command.
Reply CommandDispatcher::dispatch_json(std::string_view name, std::string json_args) {
  const CommandRow* command = find(name);
  if (command == nullptr) return unknown_command(name);
  return run_json(*command, std::move(json_args));
}

// An empty `bytes_key` means no bytes came beside the JSON, and `bytes` is then ignored. With
// {"noteFilePath":"/x/a.md"}, the key "bytes" and the bytes 1, 2, 3, the row sees two arguments,
// as if the JSON had held "bytes":[1,2,3].
Reply CommandDispatcher::run_json(const CommandRow& row, std::string json_args, const std::string& bytes_key,
                                  std::vector<std::uint8_t> bytes) {
  auto args = decode_json_args(std::move(json_args));
  if (!args.ok()) {
    // Text that cannot be decoded stops here, so the row never runs on half-read arguments.
    return Reply::rejection("Invalid arguments for the command " + json_quote(row.name) + ": " + args.error() + ".",
                            Reply::Stage::invalid_arguments);
  }
  // Assignment replaces a value the JSON already gave under the same key, so the separate bytes
  // win.
  if (!bytes_key.empty()) args.value()[bytes_key] = std::move(bytes);
  return row.run(args.value(), shell_);
}

// Builds the message for one bad argument; a null `found` means the key was absent. Calling
// set_panel_auto_hide with {} gives a text with "enabled" is missing, while {"enabled":"true"}
// gives one that says what the key must be and what was found instead.
std::string argument_rejection(std::string_view command, std::string_view key, std::string_view expected,
                               const ArgValue* found) {
  std::string message = "Invalid arguments for the command " + json_quote(command) + ": the key " + json_quote(key);
  if (found == nullptr) return message + " is missing; it must be " + std::string(expected) + ".";
  return message + " must be " + std::string(expected) + ", not " + describe_arg(*found) + ".";
}

}  // namespace kelpa::commands
