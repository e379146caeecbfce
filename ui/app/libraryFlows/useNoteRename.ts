// Renaming the open library note from the header: a double click on the
// title edits it; Enter or leaving the field renames the file.
import { useCallback, useEffect, useRef, useState } from "react";
import { renameLibraryNote } from "../../bridge/commands";
import type { NoteDocument } from "../../bridge/types";
import type { Screen } from "../useNavigation";
import { useLatest, type LibraryFlowSetup } from "./libraryFlowSetup";
import { useFlowError } from "./useFlowError";

export interface NoteRenameSetup extends LibraryFlowSetup {
  screen: Screen;
  // The note the page shows.
  shownNote: NoteDocument | null;
}

export function useNoteRename(setup: NoteRenameSetup) {
  const latest = useLatest(setup);
  const { fail, succeed } = useFlowError(setup.session);
  const [isRenaming, setIsRenamingState] = useState(false);
  const [renameValue, setRenameValue] = useState("");
  const renameMode = useRef(false);
  const renameInFlight = useRef(false);
  const value = useLatest(renameValue);

  const setIsRenaming = useCallback((next: boolean) => {
    renameMode.current = next;
    setIsRenamingState(next);
  }, []);

  const canRename = setup.screen === "library-editor" && setup.shownNote?.kind === "library";

  const startRename = useCallback(() => {
    const { screen, shownNote } = latest.current;
    if (screen !== "library-editor" || shownNote?.kind !== "library") return;
    setRenameValue(shownNote.title);
    setIsRenaming(true);
  }, [setIsRenaming]);

  const cancelRename = useCallback(() => {
    setIsRenaming(false);
    setRenameValue("");
  }, [setIsRenaming]);

  const commitRename = useCallback(async () => {
    const { session, notebookPath: folderPath } = latest.current;
    const note = session.note;
    if (renameInFlight.current || !folderPath || note?.kind !== "library" || !renameMode.current) return;
    setIsRenaming(false);
    const title = value.current.trim();
    if (title === "" || title === note.title) {
      setRenameValue("");
      return;
    }
    renameInFlight.current = true;
    try {
      // The edits go to the old file first; only then is it renamed.
      session.holdSaves();
      const text = session.editorText;
      if (text !== note.content) {
        const saved = await session.saveNow(note.filePath, text);
        // Another program changed the note: the conflict is shown and the
        // note read again; the rename waits for the user.
        if (saved.conflictPath) {
          setRenameValue("");
          return;
        }
      }
      const renamed = await renameLibraryNote(folderPath, note.id, title);
      await latest.current.lists.refresh(folderPath);
      const { nav } = latest.current;
      // The selection follows the file wherever the user has gone since;
      // the screen changes only if the note is still on it.
      if (nav.latest.current.location.selectedLibraryNoteId === note.id) nav.selectLibraryNote(renamed.id);
      session.renamed(note.filePath, renamed, text);
      succeed();
      setRenameValue("");
    } catch (failure) {
      fail(failure);
      // The edits that were held back for the rename are not lost.
      session.resumeSaves();
    } finally {
      renameInFlight.current = false;
    }
  }, [setIsRenaming, succeed, fail]);

  // Rename mode ends when the page leaves the note or the note is no longer
  // a library note.
  useEffect(() => {
    if (!canRename && renameMode.current) cancelRename();
  }, [canRename, cancelRename]);

  return { canRename, isRenaming, renameValue, setRenameValue, startRename, commitRename, cancelRename };
}

export type NoteRename = ReturnType<typeof useNoteRename>;
