// What the page and the native half must spell alike: the address prefix the
// page POSTs its commands under, every command with the argument keys it
// reads, and the events the native half sends. The native half keeps the
// same lists (its command table and src/commands/page_contract.hpp) and
// prints them with `kelpa-invoke --contract`; contract.test.ts compares the
// two, and the fake runtime the page's tests run against refuses any call
// that strays from this list.

// The path under the page's origin that every command is POSTed to, followed
// by the command's name.
export const COMMAND_ROUTE_PREFIX = "/__invoke/";

// Every native command with the keys of its arguments.
export const COMMANDS = {
  open_daily_note: ["folderPath", "dateKey", "templatePath", "carryTasks"],
  append_daily_note: ["folderPath", "dateKey", "text", "task"],
  list_library_notes: ["folderPath"],
  list_library_notes_grouped: ["folderPath"],
  list_library_folders: ["folderPath"],
  search_library_notes: ["folderPath", "query"],
  search_notes: ["folderPath", "query"],
  open_library_note: ["folderPath", "noteId"],
  create_library_note: ["folderPath", "title", "directory"],
  create_library_folder: ["folderPath", "directory"],
  rename_library_note: ["folderPath", "noteId", "title"],
  delete_library_folder: ["folderPath", "directory"],
  delete_note: ["filePath"],
  save_note: ["filePath", "content", "baseVersion", "refuseIfChanged"],
  list_note_conflicts: ["folderPath"],
  open_note_conflict: ["folderPath", "notePath", "conflictPath"],
  resolve_note_conflict: ["folderPath", "notePath", "conflictPath", "choice", "content", "baseVersion"],
  save_pasted_image: ["noteFilePath", "bytes", "mimeType"],
  save_clipboard_image: ["noteFilePath"],
  reveal_note_in_finder: ["filePath"],
  open_note_in_default_app: ["filePath"],
  toggle_main_window: [],
  hide_main_window: [],
  set_panel_auto_hide: ["enabled"],
  sync_global_shortcut: ["shortcut"],
  list_system_fonts: [],
  get_tray_icon_state: [],
  get_launch_at_login: [],
  set_launch_at_login: ["enabled"],
  watch_note: ["filePath"],
  answer_append: ["requestId", "message"],
} as const satisfies Record<string, readonly string[]>;

export type CommandName = keyof typeof COMMANDS;

export function isCommandName(name: string): name is CommandName {
  return Object.hasOwn(COMMANDS, name);
}

// The watched note changed on disk.
export const NOTE_CHANGED_EVENT = "kelpa://note-changed";
// The panel has just been shown.
export const PANEL_OPENED_EVENT = "kelpa://panel-opened";
// The global shortcut's outcome changed after its request was answered; ask again.
export const SHORTCUT_STATUS_EVENT = "kelpa://shortcut-status";

// `kelpa --append` handed the page a text for a day's note (its payload:
// requestId, dateKey, text); the page adds it and answers with answer_append.
export const APPEND_REQUESTED_EVENT = "kelpa://append-requested";

// Every event the native half sends the page.
export const EVENTS = [NOTE_CHANGED_EVENT, PANEL_OPENED_EVENT, SHORTCUT_STATUS_EVENT, APPEND_REQUESTED_EVENT] as const;

export type EventName = (typeof EVENTS)[number];
