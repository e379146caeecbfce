// Keeps the note on screen in step with its file when other programs (a
// sync, an editor) change it. A note with no unsaved edits shows what is on
// disk: checked when the panel is shown and whenever the native file watch
// reports a change. A note with unsaved edits is left alone: its next save
// states the version it was based on, and a changed file keeps both texts.
import { useCallback, useEffect, useRef, type MutableRefObject } from "react";
import type { Autosave } from "./autosave";
import { listenEvent, NOTE_CHANGED_EVENT, openDailyNote, openLibraryNote, watchNote } from "../bridge/commands";
import type { NoteDocument, SaveNoteResult } from "../bridge/types";

export interface DiskChangeDeps {
  notebookPath: string | null;
  // The file of the note on screen, which the native side watches.
  activeFilePath: string | null;
  live: MutableRefObject<{ activeNote: NoteDocument | null; editorContent: string; isLoading: boolean }>;
  autosave: Autosave;
  // Puts a text read from disk on screen as a fresh document: a new editor,
  // so undo never mixes in the other program's text.
  showFromDisk: (note: NoteDocument) => void;
  setActiveNote: (note: NoteDocument) => void;
  setErrorMessage: (message: string | null) => void;
}

function readAgain(folderPath: string, note: NoteDocument): Promise<NoteDocument> {
  return note.kind === "daily" ? openDailyNote(folderPath, note.id) : openLibraryNote(folderPath, note.id);
}

// The conflict copy as the user finds it: below the notebook folder.
export function conflictMessage(notebookPath: string | null, conflictPath: string): string {
  const prefix = notebookPath ? `${notebookPath.replace(/\/+$/, "")}/` : "";
  const where = prefix && conflictPath.startsWith(prefix) ? conflictPath.slice(prefix.length) : conflictPath;
  return `Another program changed this note, so it now shows that version. What you typed was kept in ${where}.`;
}

export function useDiskChanges(deps: DiskChangeDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;

  const hasUnsavedEdits = () => {
    const { live, autosave } = depsRef.current;
    const note = live.current.activeNote;
    return !note || live.current.editorContent !== note.content || autosave.isBusy();
  };

  // `force`: after a conflict the editor's text is already kept in a copy.
  const reload = useCallback(async (force: boolean) => {
    const { notebookPath, live } = depsRef.current;
    const note = live.current.activeNote;
    if (!notebookPath || !note || live.current.isLoading) return;
    if (!force) {
      if (hasUnsavedEdits()) return;
      let version: string;
      try {
        version = await watchNote(note.filePath);
      } catch {
        return;
      }
      if (version === note.version) return;
    }
    let fresh: NoteDocument;
    try {
      fresh = await readAgain(notebookPath, note);
    } catch {
      return;
    }
    const d = depsRef.current;
    const now = d.live.current;
    if (now.isLoading || now.activeNote?.filePath !== note.filePath) return;
    if (!force && hasUnsavedEdits()) return;
    d.autosave.noteRead(fresh);
    if (fresh.content === now.activeNote.content && !force) {
      // Only the version moved (kelpa's own save, or the same text again).
      d.setActiveNote({ ...now.activeNote, version: fresh.version, updatedAtMs: fresh.updatedAtMs });
      return;
    }
    d.showFromDisk(fresh);
  }, []);

  const check = useCallback(() => void reload(false), [reload]);

  const onConflict = useCallback(
    (filePath: string, text: string, result: SaveNoteResult) => {
      const d = depsRef.current;
      d.setErrorMessage(conflictMessage(d.notebookPath, result.conflictPath ?? ""));
      const now = d.live.current;
      // Anything typed after that save goes out with its own save, which
      // keeps it in a copy as well; the note is read again after that.
      if (now.activeNote?.filePath === filePath && now.editorContent === text) void reload(true);
    },
    [reload],
  );

  // The native side watches whichever note is on screen.
  const filePath = deps.activeFilePath;
  useEffect(() => {
    if (filePath) watchNote(filePath).catch(() => undefined);
  }, [filePath]);

  useEffect(() => {
    let isSubscribed = true;
    let unlisten: (() => void) | null = null;
    listenEvent(NOTE_CHANGED_EVENT, check).then(
      (stop) => {
        if (isSubscribed) unlisten = stop;
        else stop();
      },
      () => undefined,
    );
    return () => {
      isSubscribed = false;
      unlisten?.();
    };
  }, [check]);

  return { check, onConflict };
}
