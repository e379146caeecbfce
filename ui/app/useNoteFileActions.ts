// Handing the note on screen to the desktop: its default application, or the
// file manager with the file selected. Edits still inside their pause are
// written first, so the other program sees the text on screen; a failure
// shows in the error line.
import { useCallback } from "react";
import { openNoteInDefaultApp, revealNoteInFileManager } from "../bridge/commands";
import { messageOf } from "../bridge/messages";
import type { NoteDocument } from "../bridge/types";
import type { NoteSession } from "./noteSession/noteSession";

export interface NoteFileActions {
  // A note is on screen and loaded.
  canHandOver: boolean;
  openInDefaultApp: () => void;
  revealInFileManager: () => void;
}

export function useNoteFileActions(
  session: NoteSession,
  note: NoteDocument | null,
  isNoteScreen: boolean,
  isLoading: boolean,
): NoteFileActions {
  const canHandOver = isNoteScreen && note !== null && !isLoading;
  const filePath = canHandOver && note ? note.filePath : null;

  const handOver = useCallback(
    (command: (filePath: string) => Promise<unknown>) => {
      if (filePath === null) return;
      session
        .writeOut()
        .then(() => command(filePath))
        .catch((failure) => session.showError(messageOf(failure)));
    },
    [filePath, session],
  );

  return {
    canHandOver,
    openInDefaultApp: useCallback(() => handOver(openNoteInDefaultApp), [handOver]),
    revealInFileManager: useCallback(() => handOver(revealNoteInFileManager), [handOver]),
  };
}
