// Deleting notes and folders, each after a confirmation dialog. The note on
// screen, or a folder holding it, leaves the editor for the library once
// the delete has answered, unless the user moved on meanwhile.
import { useCallback, useRef, useState } from "react";
import { deleteLibraryFolder, deleteNote } from "../../bridge/commands";
import type { FolderSummary, NoteDocument, NoteSummary } from "../../bridge/types";
import { isInsideFolder } from "../../shared/libraryPaths";
import type { MovedSince, Screen } from "../useNavigation";
import { useLatest, type LibraryFlowSetup } from "./libraryFlowSetup";
import { useFlowError } from "./useFlowError";

export interface LibraryDeletesSetup extends LibraryFlowSetup {
  screen: Screen;
  shownNote: NoteDocument | null;
}

function summaryOf(note: NoteDocument): NoteSummary {
  const { id, title, filePath, relativePath, directory, updatedAtMs } = note;
  return { id, title, filePath, relativePath, directory, updatedAtMs };
}

export function useLibraryDeletes(setup: LibraryDeletesSetup) {
  const latest = useLatest(setup);
  const { error, fail, succeed, clear } = useFlowError(setup.session);
  const [pendingNoteDelete, setPendingNoteDelete] = useState<NoteSummary | null>(null);
  const [pendingFolderDelete, setPendingFolderDelete] = useState<FolderSummary | null>(null);
  const [isDeleting, setIsDeletingState] = useState(false);
  const deleting = useRef(false);
  const setIsDeleting = useCallback((value: boolean) => {
    deleting.current = value;
    setIsDeletingState(value);
  }, []);
  const pending = useLatest({ note: pendingNoteDelete, folder: pendingFolderDelete });

  const requestNoteDelete = useCallback(
    (note: NoteSummary) => {
      setIsDeleting(false);
      clear();
      setPendingNoteDelete(note);
    },
    [setIsDeleting, clear],
  );

  const requestActiveNoteDelete = useCallback(() => {
    const { screen, shownNote } = latest.current;
    if (screen === "library-editor" && shownNote?.kind === "library") requestNoteDelete(summaryOf(shownNote));
  }, [requestNoteDelete]);

  const requestFolderDelete = useCallback(
    (folder: FolderSummary) => {
      setIsDeleting(false);
      clear();
      setPendingFolderDelete(folder);
    },
    [setIsDeleting, clear],
  );

  const cancelNoteDelete = useCallback(() => {
    if (!deleting.current) setPendingNoteDelete(null);
  }, []);
  const cancelFolderDelete = useCallback(() => {
    if (!deleting.current) setPendingFolderDelete(null);
  }, []);

  // The note in the editor is gone: the library shows instead, with no
  // history entry for the note, unless the user went elsewhere meanwhile.
  const leaveDeletedNote = useCallback((movedSince: MovedSince) => {
    const { session, nav } = latest.current;
    session.close();
    if (!movedSince()) nav.navigate("library", { pushHistory: false });
  }, []);

  const confirmNoteDelete = useCallback(async () => {
    const { notebookPath: folderPath, session, nav } = latest.current;
    const note = pending.current.note;
    if (!folderPath || !note || deleting.current) return;
    setIsDeleting(true);
    const movedSince = nav.watchMoves();
    const isOpenNote = () => session.isOpen(note.filePath);
    // Its waiting save would write the file back after the delete.
    if (isOpenNote()) session.holdSaves();
    try {
      await deleteNote(note.filePath);
      session.forget(note.filePath);
      await latest.current.lists.refresh(folderPath);
      const { nav: now } = latest.current;
      if (now.latest.current.location.selectedLibraryNoteId === note.id) now.selectLibraryNote(null);
      if (isOpenNote()) leaveDeletedNote(movedSince);
      setPendingNoteDelete(null);
      succeed();
    } catch (failure) {
      fail(failure);
      if (isOpenNote()) session.resumeSaves();
    } finally {
      setIsDeleting(false);
    }
  }, [setIsDeleting, leaveDeletedNote, succeed, fail]);

  const confirmFolderDelete = useCallback(async () => {
    const { notebookPath: folderPath, session, nav } = latest.current;
    const folder = pending.current.folder;
    if (!folderPath || !folder || deleting.current) return;
    setIsDeleting(true);
    const movedSince = nav.watchMoves();
    const holdsOpenNote = () => {
      const open = session.note;
      return open?.kind === "library" && isInsideFolder(open, folder.relativePath);
    };
    if (holdsOpenNote()) session.holdSaves();
    try {
      await deleteLibraryFolder(folderPath, folder.relativePath);
      // Native paths start at the canonical notebook folder, which the
      // setting may spell differently; the library part is always the same.
      const below = `/notes/${folder.relativePath}/`;
      session.forgetWhere((path) => path.includes(below));
      const lists = await latest.current.lists.refresh(folderPath);
      const { nav: now } = latest.current;
      const selected = now.latest.current.location.selectedLibraryNoteId;
      if (selected !== null && !lists.notes.some((entry) => entry.id === selected)) now.selectLibraryNote(null);
      if (holdsOpenNote()) leaveDeletedNote(movedSince);
      setPendingFolderDelete(null);
      succeed();
    } catch (failure) {
      fail(failure);
      if (holdsOpenNote()) session.resumeSaves();
    } finally {
      setIsDeleting(false);
    }
  }, [setIsDeleting, leaveDeletedNote, succeed, fail]);

  // The panel was shown again: the dialogs close. A delete that is running
  // goes on and applies its result when it ends.
  const closeDialogs = useCallback(() => {
    setPendingNoteDelete(null);
    setPendingFolderDelete(null);
  }, []);

  return {
    error,
    pendingNoteDelete,
    pendingFolderDelete,
    isDeleting,
    isNoteDeleteOpen: pendingNoteDelete !== null,
    isFolderDeleteOpen: pendingFolderDelete !== null,
    requestNoteDelete,
    requestActiveNoteDelete,
    requestFolderDelete,
    cancelNoteDelete,
    cancelFolderDelete,
    confirmNoteDelete,
    confirmFolderDelete,
    closeDialogs,
  };
}

export type LibraryDeletes = ReturnType<typeof useLibraryDeletes>;
