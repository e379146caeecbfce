// Opens what the page's location names: runs after the first render and
// whenever the location or the notebook changes. Only the newest run may
// change what is shown; the library's lists are stored whenever they
// arrive.
import { useEffect, useRef } from "react";
import { openDailyNote, openLibraryNote } from "../../bridge/commands";
import { messageOf } from "../../bridge/messages";
import type { DayStartChoice, NoteDocument } from "../../bridge/types";
import { todayKey } from "../../shared/dates";
import type { LibraryListsState } from "../useLibraryLists";
import type { ViewLocation } from "../useNavigation";
import type { NoteSession } from "./noteSession";

export interface NoteLoaderSetup {
  notebookPath: string | null;
  location: ViewLocation;
  // Moves the selection to the library note shown when the selected one is
  // gone (the first note, or none).
  selectLibraryNote: (noteId: string | null) => void;
  lists: Pick<LibraryListsState, "refresh" | "clear">;
  // What today's note starts with when it is new or still empty; a day only
  // browsed to is opened without it.
  dayStart: DayStartChoice;
  // Told why today started without its template.
  onStartNotice: (notice: string) => void;
}

export function useNoteLoader(session: NoteSession, setup: NoteLoaderSetup): void {
  const { notebookPath, location, selectLibraryNote, lists } = setup;
  const { screen, dailyDateKey, selectedLibraryNoteId } = location;
  const loaderRun = useRef(0);
  // A day shown when it becomes today (tomorrow, planned the evening
  // before) is opened again as today, so a still-empty note gets its start.
  const opensAsToday = screen === "daily" && dailyDateKey === todayKey();
  // Read at each load: a changed choice applies to the next day opened,
  // never reloads the one on screen.
  const dayStartRef = useRef(setup.dayStart);
  dayStartRef.current = setup.dayStart;
  const onStartNoticeRef = useRef(setup.onStartNotice);
  onStartNoticeRef.current = setup.onStartNotice;

  useEffect(() => {
    const run = ++loaderRun.current;
    const isCurrent = () => loaderRun.current === run;

    if (!notebookPath) {
      lists.clear();
      selectLibraryNote(null);
      session.cleared();
      return;
    }
    if (screen === "settings") return;
    if (screen === "library") {
      lists.refresh(notebookPath).then(
        () => isCurrent() && session.showError(null),
        (failure) => isCurrent() && session.showError(messageOf(failure)),
      );
      return;
    }

    session.loadStarted();
    const load = async (): Promise<NoteDocument | null | "replaced"> => {
      const [listed] = await Promise.all([lists.refresh(notebookPath), session.savesSettled()]);
      if (!isCurrent()) return "replaced";
      if (screen === "daily") {
        const asToday = opensAsToday ? dayStartRef.current : undefined;
        const day = await openDailyNote(notebookPath, dailyDateKey, asToday);
        if (day.startNotice) onStartNoticeRef.current(day.startNotice);
        return day;
      }
      const chosen = listed.notes.find((entry) => entry.id === selectedLibraryNoteId) ?? listed.notes[0] ?? null;
      if ((chosen?.id ?? null) !== selectedLibraryNoteId) {
        // The selection moves to the note shown, which starts a new load.
        selectLibraryNote(chosen?.id ?? null);
        return "replaced";
      }
      return chosen ? openLibraryNote(notebookPath, chosen.id) : null;
    };
    load().then(
      (loaded) => {
        if (loaded !== "replaced" && isCurrent()) session.loaded(loaded);
      },
      (failure) => {
        if (isCurrent()) session.loadFailed(failure);
      },
    );
  }, [screen, dailyDateKey, selectedLibraryNoteId, notebookPath, opensAsToday]);
}
