// Making notes and folders: an untitled note from the header or a folder's
// row, and the composer sheet for a titled note or a folder path.
//
// A created note goes straight into the editor, unless the user moved on
// while it was being made: then it is only listed, and what the user went
// to stays on screen.
import { useCallback, useRef, useState } from "react";
import { createLibraryFolder, createLibraryNote } from "../../bridge/commands";
import type { NoteDocument } from "../../bridge/types";
import type { MovedSince } from "../useNavigation";
import { useLatest, type LibraryFlowSetup } from "./libraryFlowSetup";
import { useFlowError } from "./useFlowError";

export type ComposerKind = "note" | "folder";

export function useNoteCreation(setup: LibraryFlowSetup) {
  const latest = useLatest(setup);
  const { error, fail, succeed, clear } = useFlowError(setup.session);

  // Lists the note, and shows it unless the user moved on; answers whether
  // it did.
  const showCreatedNote = useCallback(
    async (folderPath: string, created: NoteDocument, movedSince: MovedSince): Promise<boolean> => {
      const { session, lists } = latest.current;
      session.created(created);
      await lists.refresh(folderPath);
      if (movedSince()) return false;
      session.showCreated(created);
      latest.current.nav.navigate("library-editor", { selectedLibraryNoteId: created.id, focusEditor: true });
      return true;
    },
    [],
  );

  // Done: the sheet's error goes, and the page's error line too, unless the
  // user moved on to a screen that may have its own to say.
  const done = useCallback((isShown: boolean) => (isShown ? succeed() : clear()), [clear, succeed]);

  // One create runs at a time, from the header, a folder row or the
  // composer: a double click would otherwise make a twin.
  const isSubmitting = useRef(false);

  const createUntitledNote = useCallback(
    async (directory?: string) => {
      const { notebookPath: folderPath, nav } = latest.current;
      if (!folderPath || isSubmitting.current) return;
      isSubmitting.current = true;
      const movedSince = nav.watchMoves();
      try {
        done(await showCreatedNote(folderPath, await createLibraryNote(folderPath, "", directory), movedSince));
      } catch (failure) {
        fail(failure);
      } finally {
        isSubmitting.current = false;
      }
    },
    [showCreatedNote, done, fail],
  );

  // ---- The composer
  const [isComposerOpen, setIsComposerOpen] = useState(false);
  const [composerKind, setComposerKind] = useState<ComposerKind>("note");
  const [composerValue, setComposerValue] = useState("");

  const openComposer = useCallback(
    (kind: ComposerKind) => {
      setComposerKind(kind);
      setComposerValue("");
      clear();
      setIsComposerOpen(true);
    },
    [clear],
  );
  // Closing keeps the typed text; opening again starts empty. A user who
  // closes the sheet while its create is on its way stays where they are:
  // the note is listed, not shown.
  const composerCloses = useRef(0);
  const closeComposer = useCallback(() => {
    composerCloses.current++;
    setIsComposerOpen(false);
  }, []);

  const composer = useLatest({ kind: composerKind, value: composerValue });

  const submitComposer = useCallback(async () => {
    const { kind, value } = composer.current;
    const text = value.trim();
    const { notebookPath: folderPath, nav } = latest.current;
    // A second Enter while the first create is answered would make a twin.
    if (text === "" || !folderPath || isSubmitting.current) return;
    isSubmitting.current = true;
    const navigatedSince = nav.watchMoves();
    const closesBefore = composerCloses.current;
    const movedSince = () => navigatedSince() || composerCloses.current !== closesBefore;
    try {
      let isShown: boolean;
      if (kind === "note") {
        // No directory: the composer always creates at the top of the library.
        isShown = await showCreatedNote(folderPath, await createLibraryNote(folderPath, text), movedSince);
      } else {
        await createLibraryFolder(folderPath, text);
        await latest.current.lists.refresh(folderPath);
        isShown = !movedSince();
        if (isShown) latest.current.nav.navigate("library", { pushHistory: false });
      }
      done(isShown);
      // A sheet the user opened again meanwhile is theirs.
      if (isShown) {
        setComposerValue("");
        setIsComposerOpen(false);
      }
    } catch (failure) {
      fail(failure);
    } finally {
      isSubmitting.current = false;
    }
  }, [showCreatedNote, done, fail]);

  return {
    error,
    createUntitledNote,
    isComposerOpen,
    composerKind,
    composerValue,
    setComposerValue,
    openComposer,
    closeComposer,
    submitComposer,
  };
}

export type NoteCreation = ReturnType<typeof useNoteCreation>;
