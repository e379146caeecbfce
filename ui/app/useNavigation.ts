// Where the page is, with a back history. Kept in a ref as well as in state so
// `navigate` and `goBack` always build on the latest location, even when
// several run before the next render.
//
// The newest move decides what is on screen. A flow that asks the native
// side first (creating a note, deleting the open one) moves the page only
// when its answer comes, and only if no other move came in between:
// `watchMoves` tells it whether one did.
import { useCallback, useRef, useState } from "react";

export type Screen = "daily" | "library" | "library-editor" | "settings";

export interface ViewLocation {
  screen: Screen;
  dailyDateKey: string;
  selectedLibraryNoteId: string | null;
}

export interface NavigateOptions {
  dailyDateKey?: string;
  // An explicit null clears the selection; leaving it out keeps the current one.
  selectedLibraryNoteId?: string | null;
  focusEditor?: boolean;
  pushHistory?: boolean;
  resetHistory?: boolean;
}

export interface NavigationState {
  location: ViewLocation;
  history: ViewLocation[];
  focusToken: number;
}

export function sameLocation(a: ViewLocation, b: ViewLocation): boolean {
  return (
    a.screen === b.screen &&
    a.dailyDateKey === b.dailyDateKey &&
    a.selectedLibraryNoteId === b.selectedLibraryNoteId
  );
}

const EDITOR_SCREENS: ReadonlySet<Screen> = new Set(["daily", "library-editor"]);

export function navigated(state: NavigationState, screen: Screen, options: NavigateOptions = {}): NavigationState {
  const current = state.location;
  const target: ViewLocation = {
    screen,
    dailyDateKey: options.dailyDateKey ?? current.dailyDateKey,
    selectedLibraryNoteId:
      options.selectedLibraryNoteId !== undefined ? options.selectedLibraryNoteId : current.selectedLibraryNoteId,
  };
  let history = state.history;
  if (options.resetHistory) history = [];
  else if (!sameLocation(target, current) && options.pushHistory !== false) history = [...history, current];
  const focusToken =
    options.focusEditor && EDITOR_SCREENS.has(screen) ? state.focusToken + 1 : state.focusToken;
  return {
    location: sameLocation(target, current) ? current : target,
    history,
    focusToken,
  };
}

export function wentBack(state: NavigationState): NavigationState | null {
  if (state.history.length === 0) return null;
  const location = state.history[state.history.length - 1];
  return {
    location,
    history: state.history.slice(0, -1),
    focusToken: EDITOR_SCREENS.has(location.screen) ? state.focusToken + 1 : state.focusToken,
  };
}

// Answers true once the page has moved since the call that made it.
export type MovedSince = () => boolean;

export function useNavigation(initial: ViewLocation) {
  const initialState: NavigationState = { location: initial, history: [], focusToken: 0 };
  const latest = useRef(initialState);
  const [state, setState] = useState(initialState);
  // Counts the moves: every navigate and goBack, even one that lands where
  // the page already is (Go to today on today is still the user's choice).
  const moves = useRef(0);

  const commit = useCallback((next: NavigationState) => {
    latest.current = next;
    setState(next);
  }, []);

  const navigate = useCallback(
    (screen: Screen, options?: NavigateOptions) => {
      moves.current++;
      commit(navigated(latest.current, screen, options));
    },
    [commit],
  );

  const goBack = useCallback((): boolean => {
    const next = wentBack(latest.current);
    if (!next) return false;
    moves.current++;
    commit(next);
    return true;
  }, [commit]);

  const watchMoves = useCallback((): MovedSince => {
    const at = moves.current;
    return () => moves.current !== at;
  }, []);

  // Moves the selection of the current location without a history entry; it
  // follows what the notebook holds (a note renamed, deleted or missing) and
  // is no move of the user's.
  const selectLibraryNote = useCallback(
    (noteId: string | null) => {
      const current = latest.current;
      if (current.location.selectedLibraryNoteId === noteId) return;
      commit({ ...current, location: { ...current.location, selectedLibraryNoteId: noteId } });
    },
    [commit],
  );

  const setDailyDateKey = useCallback(
    (dailyDateKey: string) => {
      const current = latest.current;
      if (current.location.dailyDateKey === dailyDateKey) return;
      commit({ ...current, location: { ...current.location, dailyDateKey } });
    },
    [commit],
  );

  return { ...state, latest, navigate, goBack, watchMoves, selectLibraryNote, setDailyDateKey };
}
export type Navigation = ReturnType<typeof useNavigation>;
