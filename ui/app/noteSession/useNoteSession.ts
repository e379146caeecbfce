// The note session as the App holds it: made once, with what it shows in
// React state. It opens what the location names, saves edits, reads the
// note again when the native file watch reports a change, and writes what
// is on show before the app quits or the page goes away.
import { useEffect, useRef, useState } from "react";
import { onBeforeQuit, watchNote } from "../../bridge/commands";
import type { LibraryListsState } from "../useLibraryLists";
import { NATIVE_EVENTS } from "../nativeEvents";
import { useNativeEvent } from "../useNativeEvent";
import { NOTHING_SHOWN, NoteSession, type ShownNote } from "./noteSession";
import { useNoteLoader, type NoteLoaderSetup } from "./useNoteLoader";

export interface NoteSessionSetup extends NoteLoaderSetup {
  lists: Pick<LibraryListsState, "refresh" | "clear" | "noteSaved">;
}

export function useNoteSession(setup: NoteSessionSetup): { session: NoteSession; shown: ShownNote } {
  const [shown, setShown] = useState<ShownNote>(NOTHING_SHOWN);
  const setupRef = useRef(setup);
  setupRef.current = setup;
  const [session] = useState(
    () =>
      new NoteSession({
        show: setShown,
        notebookPath: () => setupRef.current.notebookPath,
        noteSaved: (filePath, updatedAtMs) => setupRef.current.lists.noteSaved(filePath, updatedAtMs),
      }),
  );

  useNoteLoader(session, setup);

  // The autosave tests its condition whenever the note or the loading flag
  // changes; edits test it as they arrive.
  useEffect(() => session.evaluate(), [shown.note, shown.isLoading, session]);
  // A save still waiting when the page goes away is written, not dropped.
  useEffect(() => () => session.flush(), [session]);
  useEffect(() => onBeforeQuit(() => session.writeBeforeQuit()), [session]);

  // The native side watches whichever note is on screen, and says when
  // another program changed it.
  const filePath = shown.note?.filePath ?? null;
  useEffect(() => {
    if (filePath) watchNote(filePath).catch(() => undefined);
  }, [filePath]);
  useNativeEvent(NATIVE_EVENTS.noteChanged, () => session.checkDisk());

  return { session, shown };
}
