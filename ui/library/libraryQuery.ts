import type { FolderSummary, NoteSummary } from "../bridge/types";
import { buildLibraryIndex, selectLibrary, type LibraryIndex } from "./libraryIndex";

// The query a search text stands for: spaces around it never narrow anything.
export function libraryQuery(searchText: string): string {
  return searchText.trim().toLowerCase();
}

export interface FilteredLibrary {
  notes: NoteSummary[];
  folders: FolderSummary[];
}

// Narrows the library to a query. A matching folder brings its whole subtree;
// a matching note brings only itself; every match brings its ancestors.
// Without a query everything is kept. Both lists keep their input order.
export function filterLibrary(
  notes: readonly NoteSummary[],
  folders: readonly FolderSummary[],
  query: string,
  prebuiltIndex?: LibraryIndex,
): FilteredLibrary {
  if (query === "") return { notes: [...notes], folders: [...folders] };
  const index =
    prebuiltIndex && prebuiltIndex.notes === notes && prebuiltIndex.folders === folders
      ? prebuiltIndex
      : buildLibraryIndex(notes, folders);
  const { keptNotes, keptFolders } = selectLibrary(index, query);
  return {
    notes: notes.filter((_, n) => keptNotes[n] === 1),
    folders: folders.filter((_, f) => keptFolders[f] === 1),
  };
}
