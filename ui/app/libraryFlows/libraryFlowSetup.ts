// What every library flow works with: the notebook, the note session, the
// page's navigation and the library's lists. A flow awaits native answers,
// so it reads these through a ref that always holds the newest.
import { useRef } from "react";
import type { NoteSession } from "../noteSession/noteSession";
import type { LibraryListsState } from "../useLibraryLists";
import type { Navigation } from "../useNavigation";

export interface LibraryFlowSetup {
  notebookPath: string | null;
  session: NoteSession;
  nav: Pick<Navigation, "latest" | "navigate" | "watchMoves" | "selectLibraryNote">;
  lists: Pick<LibraryListsState, "refresh">;
}

export function useLatest<T>(value: T): { readonly current: T } {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}
