// The page's side of the command bridge: one thin wrapper per native command,
// so no other module spells a command name or an argument key. The names and
// keys are those of the contract (contract.ts), which is checked against the
// native half's.
import { type CommandName } from "./contract";
import { expandGroupedListing, type GroupedNoteListing } from "./groupedListing";
import { kelpaRuntime } from "./kelpaRuntime";
import type {
  ConflictChoice,
  FolderSummary,
  NoteConflict,
  ResolvedConflict,
  LibrarySearchHit,
  DayStartChoice,
  NoteDocument,
  NoteSummary,
  PastedImage,
  SaveNoteResult,
} from "./types";

export type CommandArgs = Record<string, unknown>;

function invokeNow<T>(command: CommandName, args: CommandArgs): Promise<T> {
  // Resolve the runtime inside the promise so a missing bridge rejects like
  // any other command failure instead of throwing synchronously.
  return new Promise<T>((resolve, reject) => {
    kelpaRuntime().invoke(command, args).then((value) => resolve(value as T), reject);
  });
}

// Answers to calls sent before the page's main code has loaded, kept for the
// first identical call. They are fresh only for a moment: one not taken in
// time is dropped, and a later call asks the native side again.
const EARLY_ANSWER_LIFETIME_MS = 3000;
const earlyAnswers = new Map<string, Promise<unknown>>();
const callKey = (command: string, args: CommandArgs) => command + "\n" + JSON.stringify(args);
let keepingAnswers = false;

// Runs `send`, whose command calls go out at once and whose answers wait for
// the same calls made later (by the App as it starts).
export function sendEarly(send: () => void): void {
  keepingAnswers = true;
  try {
    send();
  } finally {
    keepingAnswers = false;
  }
}

export function invokeCommand<T>(command: CommandName, args: CommandArgs = {}): Promise<T> {
  const key = callKey(command, args);
  if (keepingAnswers) {
    const answer = invokeNow<T>(command, args);
    answer.catch(() => {});
    earlyAnswers.set(key, answer);
    setTimeout(() => {
      if (earlyAnswers.get(key) === answer) earlyAnswers.delete(key);
    }, EARLY_ANSWER_LIFETIME_MS);
    return answer;
  }
  const early = earlyAnswers.get(key);
  if (early) {
    earlyAnswers.delete(key);
    return early as Promise<T>;
  }
  return invokeNow<T>(command, args);
}

// `asToday` is given only for today's date: a day only browsed to is
// created empty.
export function openDailyNote(folderPath: string, dateKey: string, asToday?: DayStartChoice): Promise<NoteDocument> {
  if (!asToday) return invokeCommand("open_daily_note", { folderPath, dateKey });
  return invokeCommand("open_daily_note", {
    folderPath,
    dateKey,
    templatePath: asToday.templatePath,
    carryTasks: asToday.carryTasks,
  });
}

// Adds a Markdown block to the end of a day's note, written only over the
// version just read (the native side reads again when the note changed).
export function appendDailyNote(folderPath: string, dateKey: string, text: string): Promise<NoteDocument> {
  return invokeCommand("append_daily_note", { folderPath, dateKey, text });
}

// The page's answer to a `kelpa --append` request: null when the text is on
// disk, else the message the command prints.
export function answerAppend(requestId: string, message: string | null): Promise<unknown> {
  return invokeCommand("answer_append", { requestId, message });
}

export async function listLibraryNotes(folderPath: string): Promise<NoteSummary[]> {
  return expandGroupedListing(await invokeCommand<GroupedNoteListing>("list_library_notes_grouped", { folderPath }));
}

export function listLibraryFolders(folderPath: string): Promise<FolderSummary[]> {
  return invokeCommand("list_library_folders", { folderPath });
}

// The notes whose title or text holds every word of the query, best first.
export function searchLibraryNotes(folderPath: string, query: string): Promise<LibrarySearchHit[]> {
  return invokeCommand("search_library_notes", { folderPath, query });
}

// The same over the notes and the daily notes together; each hit says its
// kind.
export function searchNotes(folderPath: string, query: string): Promise<LibrarySearchHit[]> {
  return invokeCommand("search_notes", { folderPath, query });
}

export function openLibraryNote(folderPath: string, noteId: string): Promise<NoteDocument> {
  return invokeCommand("open_library_note", { folderPath, noteId });
}

export function listNoteConflicts(folderPath: string): Promise<NoteConflict[]> {
  return invokeCommand("list_note_conflicts", { folderPath });
}

export function openNoteConflict(folderPath: string, conflict: { notePath: string; conflictPath: string }): Promise<string> {
  return invokeCommand("open_note_conflict", { folderPath, notePath: conflict.notePath, conflictPath: conflict.conflictPath });
}

// `baseVersion`: the note's version as the page read it; a note changed
// since is left alone and the answer says so.
export function resolveNoteConflict(
  folderPath: string,
  conflict: { notePath: string; conflictPath: string },
  choice: ConflictChoice,
  baseVersion: string | undefined,
  content?: string,
): Promise<ResolvedConflict> {
  const args: CommandArgs = { folderPath, notePath: conflict.notePath, conflictPath: conflict.conflictPath, choice };
  if (content !== undefined) args.content = content;
  if (baseVersion !== undefined) args.baseVersion = baseVersion;
  return invokeCommand("resolve_note_conflict", args);
}

export function createLibraryNote(
  folderPath: string,
  title: string,
  directory?: string | null,
): Promise<NoteDocument> {
  const args: CommandArgs = { folderPath, title };
  if (directory !== undefined && directory !== null) args.directory = directory;
  return invokeCommand("create_library_note", args);
}

export function createLibraryFolder(folderPath: string, directory: string): Promise<unknown> {
  return invokeCommand("create_library_folder", { folderPath, directory });
}

export function renameLibraryNote(
  folderPath: string,
  noteId: string,
  title: string,
): Promise<NoteDocument> {
  return invokeCommand("rename_library_note", { folderPath, noteId, title });
}

export function deleteLibraryFolder(folderPath: string, directory: string): Promise<unknown> {
  return invokeCommand("delete_library_folder", { folderPath, directory });
}

// With a base version, a note another program changed since then is not
// replaced: the text goes to a conflict copy (SaveNoteResult.conflictPath),
// or, with `refuseIfChanged`, nowhere (SaveNoteResult.refused).
export function saveNote(
  filePath: string,
  content: string,
  baseVersion?: string,
  refuseIfChanged = false,
): Promise<SaveNoteResult> {
  const args: CommandArgs = { filePath, content };
  if (baseVersion !== undefined) args.baseVersion = baseVersion;
  if (refuseIfChanged) args.refuseIfChanged = true;
  return invokeCommand("save_note", args);
}

// The note's current version; the native side watches the file from now on
// and sends NOTE_CHANGED_EVENT when another program changes it.
export function watchNote(filePath: string): Promise<string> {
  return invokeCommand("watch_note", { filePath });
}

export { APPEND_REQUESTED_EVENT, NOTE_CHANGED_EVENT, PANEL_OPENED_EVENT, SHORTCUT_STATUS_EVENT } from "./contract";

// The image bytes travel as the raw body of a request, never as a JSON array:
// a large array takes seconds to cross the bridge.
export function savePastedImage(
  noteFilePath: string,
  bytes: Uint8Array,
  mimeType: string,
): Promise<PastedImage> {
  return new Promise<PastedImage>((resolve, reject) => {
    kelpaRuntime()
      .invokeWithBytes("save_pasted_image", { noteFilePath, mimeType }, "bytes", bytes)
      .then((value) => resolve(value as PastedImage), reject);
  });
}

// Stores the image on the system clipboard beside the note, as
// savePastedImage does, without its bytes crossing to the page and back.
export function saveClipboardImage(noteFilePath: string): Promise<PastedImage> {
  return invokeCommand("save_clipboard_image", { noteFilePath });
}

export function deleteNote(filePath: string): Promise<unknown> {
  return invokeCommand("delete_note", { filePath });
}

export function hideMainWindow(): Promise<unknown> {
  return invokeCommand("hide_main_window", {});
}

export function syncGlobalShortcut(shortcut: string): Promise<string> {
  return invokeCommand("sync_global_shortcut", { shortcut });
}

export function setPanelAutoHide(enabled: boolean): Promise<unknown> {
  return invokeCommand("set_panel_auto_hide", { enabled });
}

export function listSystemFonts(): Promise<string[]> {
  return invokeCommand("list_system_fonts", {});
}

export function openNoteInDefaultApp(filePath: string): Promise<unknown> {
  return invokeCommand("open_note_in_default_app", { filePath });
}

// Shows the note selected in the file manager (the command keeps its
// original name).
export function revealNoteInFileManager(filePath: string): Promise<unknown> {
  return invokeCommand("reveal_note_in_finder", { filePath });
}

// Whether a tray shows kelpa's icon: "shown", "none" or "pending".
export function getTrayIconState(): Promise<unknown> {
  return invokeCommand("get_tray_icon_state", {});
}

// Whether kelpa starts at login: the truth is the entry on disk.
export function getLaunchAtLogin(): Promise<boolean> {
  return invokeCommand("get_launch_at_login", {});
}

// Writes or removes the login entry; answers what is on disk afterwards.
export function setLaunchAtLogin(enabled: boolean): Promise<boolean> {
  return invokeCommand("set_launch_at_login", { enabled });
}

export type Unlisten = () => void;

// Subscribes to a native event. The payload is ignored; the handler acts on
// the page's current state. Resolves with the function that unsubscribes.
export function listenEvent(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  return new Promise<Unlisten>((resolve) => {
    resolve(kelpaRuntime().listen(event, (payload) => handler(payload)));
  });
}

// Work the app finishes before it quits; the native side waits for the
// promise, for a few seconds at most. Returns the function that takes it back.
export function onBeforeQuit(guard: () => Promise<void> | void): Unlisten {
  return kelpaRuntime().beforeQuit(guard);
}

export interface OpenFolderDialogOptions {
  directory: true;
  multiple: false;
  title: string;
  defaultPath?: string;
}

// The native folder picker: the chosen absolute path, or null when cancelled.
export function openFolderDialog(options: OpenFolderDialogOptions): Promise<string | null> {
  return new Promise<string | null>((resolve, reject) => {
    const request: { title: string; defaultPath?: string } = { title: options.title };
    if (options.defaultPath) request.defaultPath = options.defaultPath;
    kelpaRuntime()
      .openFolderDialog(request)
      .then((path) => resolve(typeof path === "string" && path !== "" ? path : null), reject);
  });
}

// The address under which the web view can load a local file.
export function convertFileSrc(filePath: string): string {
  return kelpaRuntime().convertFileSrc(filePath);
}
