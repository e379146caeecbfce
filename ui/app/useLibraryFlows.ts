// The library's flows: choosing a note, the composer for notes and folders,
// untitled notes, renaming the open note and deleting notes and folders.
// Every change to the notebook goes through here; the sidebar, the sheet and
// the dialogs only report what the user asked for.
import { useCallback, useEffect, useRef, useState, type MutableRefObject } from "react";
import type { Autosave } from "./autosave";
import {
  createLibraryFolder,
  createLibraryNote,
  deleteLibraryFolder,
  deleteNote,
  renameLibraryNote,
} from "../bridge/commands";
import { isInsideFolder } from "../shared/libraryPaths";
import type { LibraryLists } from "./libraryRefresh";
import { messageOf } from "../bridge/messages";
import type { FolderSummary, NoteDocument, NoteSummary } from "../bridge/types";
import type { NavigateOptions, Screen, ViewLocation } from "./useNavigation";

export type ComposerKind = "note" | "folder";

export interface LibraryFlowDeps {
  notebookPath: string | null;
  screen: Screen;
  activeNote: NoteDocument | null;
  // The newest note and editor text, read after each awaited request.
  live: MutableRefObject<{ activeNote: NoteDocument | null; editorContent: string }>;
  latestLocation: () => ViewLocation;
  navigate: (screen: Screen, options?: NavigateOptions) => void;
  selectLibraryNote: (noteId: string | null) => void;
  libraryRefresh: (folderPath: string) => Promise<LibraryLists>;
  autosave: Autosave;
  setActiveNote: (note: NoteDocument | null) => void;
  replaceEditorContent: (text: string) => void;
  setErrorMessage: (message: string | null) => void;
}

function summaryOf(note: NoteDocument): NoteSummary {
  const { id, title, filePath, relativePath, directory, updatedAtMs } = note;
  return { id, title, filePath, relativePath, directory, updatedAtMs };
}

export function useLibraryFlows(deps: LibraryFlowDeps) {
  // Callbacks below outlive renders (they await native answers): they read
  // the newest dependencies through this ref.
  const depsRef = useRef(deps);
  depsRef.current = deps;

  // Why the last flow failed, shown inside the sheet or dialog that covers
  // the page; the page's error line gets the same text.
  const [flowError, setFlowError] = useState<string | null>(null);
  const fail = useCallback((failure: unknown) => {
    const message = messageOf(failure);
    setFlowError(message);
    depsRef.current.setErrorMessage(message);
  }, []);
  const succeed = useCallback(() => {
    setFlowError(null);
    depsRef.current.setErrorMessage(null);
  }, []);

  const selectNote = useCallback((noteId: string) => {
    depsRef.current.navigate("library-editor", { selectedLibraryNoteId: noteId, focusEditor: true });
  }, []);

  // A created note goes straight into the editor. A save still waiting for
  // the previous note is written first.
  const showCreatedNote = useCallback(async (folderPath: string, created: NoteDocument) => {
    const d = depsRef.current;
    d.autosave.flush();
    // A note deleted earlier under the same path left nothing behind.
    d.autosave.forget(created.filePath);
    d.autosave.noteRead(created);
    await d.libraryRefresh(folderPath);
    d.replaceEditorContent(created.content);
    d.setActiveNote(created);
    d.navigate("library-editor", { selectedLibraryNoteId: created.id, focusEditor: true });
  }, []);

  // One create runs at a time, from the header, a folder row or the
  // composer: a double click would otherwise make a twin.
  const isSubmitting = useRef(false);

  const createUntitledNote = useCallback(
    async (directory?: string) => {
      const folderPath = depsRef.current.notebookPath;
      if (!folderPath || isSubmitting.current) return;
      isSubmitting.current = true;
      try {
        await showCreatedNote(folderPath, await createLibraryNote(folderPath, "", directory));
        succeed();
      } catch (failure) {
        fail(failure);
      } finally {
        isSubmitting.current = false;
      }
    },
    [showCreatedNote, succeed, fail],
  );

  // ---- The composer
  const [isComposerOpen, setIsComposerOpen] = useState(false);
  const [composerKind, setComposerKind] = useState<ComposerKind>("note");
  const [composerValue, setComposerValue] = useState("");

  const openComposer = useCallback((kind: ComposerKind) => {
    setComposerKind(kind);
    setComposerValue("");
    setFlowError(null);
    setIsComposerOpen(true);
  }, []);
  // Closing keeps the typed text; opening again starts empty.
  const closeComposer = useCallback(() => setIsComposerOpen(false), []);

  const composerRef = useRef({ kind: composerKind, value: composerValue });
  composerRef.current = { kind: composerKind, value: composerValue };

  const submitComposer = useCallback(async () => {
    const { kind, value } = composerRef.current;
    const text = value.trim();
    const folderPath = depsRef.current.notebookPath;
    // A second Enter while the first create is answered would make a twin.
    if (text === "" || !folderPath || isSubmitting.current) return;
    isSubmitting.current = true;
    try {
      if (kind === "note") {
        // No directory: the composer always creates at the top of the library.
        await showCreatedNote(folderPath, await createLibraryNote(folderPath, text));
      } else {
        await createLibraryFolder(folderPath, text);
        await depsRef.current.libraryRefresh(folderPath);
        depsRef.current.navigate("library", { pushHistory: false });
      }
      succeed();
      setComposerValue("");
      setIsComposerOpen(false);
    } catch (failure) {
      fail(failure);
    } finally {
      isSubmitting.current = false;
    }
  }, [showCreatedNote, succeed, fail]);

  // ---- Renaming the open note from the header
  const [isRenaming, setIsRenamingState] = useState(false);
  const [renameValue, setRenameValue] = useState("");
  const renameMode = useRef(false);
  const renameInFlight = useRef(false);
  const renameValueRef = useRef(renameValue);
  renameValueRef.current = renameValue;

  const setIsRenaming = useCallback((value: boolean) => {
    renameMode.current = value;
    setIsRenamingState(value);
  }, []);

  const canRename = deps.screen === "library-editor" && deps.activeNote?.kind === "library";

  const startRename = useCallback(() => {
    const d = depsRef.current;
    if (d.screen !== "library-editor" || d.activeNote?.kind !== "library") return;
    setRenameValue(d.activeNote.title);
    setIsRenaming(true);
  }, [setIsRenaming]);

  const cancelRename = useCallback(() => {
    setIsRenaming(false);
    setRenameValue("");
  }, [setIsRenaming]);

  const commitRename = useCallback(async () => {
    const d = depsRef.current;
    const note = d.live.current.activeNote;
    const folderPath = d.notebookPath;
    if (renameInFlight.current || !folderPath || note?.kind !== "library" || !renameMode.current) return;
    setIsRenaming(false);
    const title = renameValueRef.current.trim();
    if (title === "" || title === note.title) {
      setRenameValue("");
      return;
    }
    renameInFlight.current = true;
    try {
      // The edits go to the old file first; only then is it renamed.
      d.autosave.cancel();
      const text = d.live.current.editorContent;
      if (text !== note.content) {
        const saved = await d.autosave.saveNow(note.filePath, text);
        // Another program changed the note: the conflict is shown and the
        // note read again; the rename waits for the user.
        if (saved.conflictPath) {
          setRenameValue("");
          return;
        }
      }
      const renamed = await renameLibraryNote(folderPath, note.id, title);
      await depsRef.current.libraryRefresh(folderPath);
      const latest = depsRef.current;
      latest.autosave.moved(note.filePath, renamed);
      latest.selectLibraryNote(renamed.id);
      latest.setActiveNote(renamed);
      // Keep anything typed while the rename was on its way; the autosave
      // then writes it to the renamed file.
      if (latest.live.current.editorContent === text) latest.replaceEditorContent(renamed.content);
      else latest.autosave.evaluate();
      succeed();
      setRenameValue("");
    } catch (failure) {
      fail(failure);
      // The edits that were held back for the rename are not lost.
      depsRef.current.autosave.evaluate();
    } finally {
      renameInFlight.current = false;
    }
  }, [setIsRenaming, succeed, fail]);

  // Rename mode ends when the page leaves the note or the note is no longer
  // a library note.
  useEffect(() => {
    if (!canRename && renameMode.current) cancelRename();
  }, [canRename, cancelRename]);

  // ---- Deleting notes and folders
  const [pendingNoteDelete, setPendingNoteDelete] = useState<NoteSummary | null>(null);
  const [pendingFolderDelete, setPendingFolderDelete] = useState<FolderSummary | null>(null);
  const [isDeleting, setIsDeletingState] = useState(false);
  const deleting = useRef(false);
  const setIsDeleting = useCallback((value: boolean) => {
    deleting.current = value;
    setIsDeletingState(value);
  }, []);
  const pendingRef = useRef({ note: pendingNoteDelete, folder: pendingFolderDelete });
  pendingRef.current = { note: pendingNoteDelete, folder: pendingFolderDelete };

  const requestNoteDelete = useCallback(
    (note: NoteSummary) => {
      setIsDeleting(false);
      setFlowError(null);
      setPendingNoteDelete(note);
    },
    [setIsDeleting],
  );

  const requestActiveNoteDelete = useCallback(() => {
    const note = depsRef.current.activeNote;
    if (depsRef.current.screen === "library-editor" && note?.kind === "library") requestNoteDelete(summaryOf(note));
  }, [requestNoteDelete]);

  const requestFolderDelete = useCallback(
    (folder: FolderSummary) => {
      setIsDeleting(false);
      setFlowError(null);
      setPendingFolderDelete(folder);
    },
    [setIsDeleting],
  );

  const cancelNoteDelete = useCallback(() => {
    if (!deleting.current) setPendingNoteDelete(null);
  }, []);
  const cancelFolderDelete = useCallback(() => {
    if (!deleting.current) setPendingFolderDelete(null);
  }, []);

  // The note in the editor is going away: drop its waiting save, or it would
  // write the file back after the delete.
  const leaveDeletedNote = useCallback(() => {
    const d = depsRef.current;
    d.setActiveNote(null);
    d.replaceEditorContent("");
    d.navigate("library", { pushHistory: false });
  }, []);

  const confirmNoteDelete = useCallback(async () => {
    const folderPath = depsRef.current.notebookPath;
    const note = pendingRef.current.note;
    if (!folderPath || !note || deleting.current) return;
    setIsDeleting(true);
    const isOpenNote = () => depsRef.current.live.current.activeNote?.filePath === note.filePath;
    if (isOpenNote()) depsRef.current.autosave.cancel();
    try {
      await deleteNote(note.filePath);
      depsRef.current.autosave.forget(note.filePath);
      await depsRef.current.libraryRefresh(folderPath);
      const d = depsRef.current;
      if (d.latestLocation().selectedLibraryNoteId === note.id) d.selectLibraryNote(null);
      if (isOpenNote()) leaveDeletedNote();
      setPendingNoteDelete(null);
      succeed();
    } catch (failure) {
      fail(failure);
      if (isOpenNote()) depsRef.current.autosave.evaluate();
    } finally {
      setIsDeleting(false);
    }
  }, [setIsDeleting, leaveDeletedNote, succeed, fail]);

  const confirmFolderDelete = useCallback(async () => {
    const folderPath = depsRef.current.notebookPath;
    const folder = pendingRef.current.folder;
    if (!folderPath || !folder || deleting.current) return;
    setIsDeleting(true);
    const holdsOpenNote = () => {
      const open = depsRef.current.live.current.activeNote;
      return open?.kind === "library" && isInsideFolder(open, folder.relativePath);
    };
    if (holdsOpenNote()) depsRef.current.autosave.cancel();
    try {
      await deleteLibraryFolder(folderPath, folder.relativePath);
      // Native paths start at the canonical notebook folder, which the
      // setting may spell differently; the library part is always the same.
      const below = `/notes/${folder.relativePath}/`;
      depsRef.current.autosave.forgetWhere((path) => path.includes(below));
      const lists = await depsRef.current.libraryRefresh(folderPath);
      const d = depsRef.current;
      const selected = d.latestLocation().selectedLibraryNoteId;
      if (selected !== null && !lists.notes.some((entry) => entry.id === selected)) d.selectLibraryNote(null);
      if (holdsOpenNote()) leaveDeletedNote();
      setPendingFolderDelete(null);
      succeed();
    } catch (failure) {
      fail(failure);
      if (holdsOpenNote()) depsRef.current.autosave.evaluate();
    } finally {
      setIsDeleting(false);
    }
  }, [setIsDeleting, leaveDeletedNote, succeed, fail]);

  // The panel was shown again: sheets and dialogs close. A delete that is
  // running goes on and applies its result when it ends.
  const closeSheets = useCallback(() => {
    setIsComposerOpen(false);
    setPendingNoteDelete(null);
    setPendingFolderDelete(null);
  }, []);

  return {
    flowError,
    selectNote,
    createUntitledNote,
    // composer
    isComposerOpen,
    composerKind,
    composerValue,
    setComposerValue,
    openComposer,
    closeComposer,
    submitComposer,
    // rename
    canRename,
    isRenaming,
    renameValue,
    setRenameValue,
    startRename,
    commitRename,
    cancelRename,
    // delete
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
    closeSheets,
  };
}

export type LibraryFlows = ReturnType<typeof useLibraryFlows>;
