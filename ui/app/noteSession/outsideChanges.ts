// Reading the note on screen again after another program (a sync, an
// editor) may have changed it.
import { openDailyNote, openLibraryNote, watchNote } from "../../bridge/commands";
import type { NoteDocument } from "../../bridge/types";

// The note as it is on disk now; null when its version is still the one
// kelpa knows (unless `force`), or when it cannot be read: a note that is
// gone or unreadable stays as it is on screen, and its next save says why.
export async function readAgainIfChanged(
  notebookPath: string,
  note: NoteDocument,
  force: boolean,
): Promise<NoteDocument | null> {
  try {
    // Asking for the version also keeps the native side watching the file.
    if (!force && (await watchNote(note.filePath)) === note.version) return null;
    return await (note.kind === "daily"
      ? openDailyNote(notebookPath, note.id)
      : openLibraryNote(notebookPath, note.id));
  } catch {
    return null;
  }
}
