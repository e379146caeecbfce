import type { FolderSummary, NoteSummary } from "../app/types";

// The query a search text stands for: spaces around it never narrow anything.
export function libraryQuery(searchText: string): string {
  return searchText.trim().toLowerCase();
}

export interface FilteredLibrary {
  notes: NoteSummary[];
  folders: FolderSummary[];
}

// Searchable text of each record, lower-cased once per list rather than once
// per keystroke: with thousands of notes that is most of a search's cost.
export interface SearchIndex {
  notes: readonly NoteSummary[];
  folders: readonly FolderSummary[];
  noteTexts: string[];
  folderTexts: string[];
}

export function buildSearchIndex(
  notes: readonly NoteSummary[],
  folders: readonly FolderSummary[],
): SearchIndex {
  return {
    notes,
    folders,
    noteTexts: notes.map((note) =>
      `${note.title} ${note.relativePath} ${note.directory}`.toLowerCase(),
    ),
    folderTexts: folders.map((folder) => `${folder.name} ${folder.relativePath}`.toLowerCase()),
  };
}

// True when `path` is one of `folderPaths` or lies below one of them. Walking
// the path's own "/" positions answers this in a few set look-ups however
// many folders matched.
function liesWithinAny(path: string, folderPaths: ReadonlySet<string>): boolean {
  if (folderPaths.size === 0) return false;
  if (folderPaths.has(path)) return true;
  for (let slash = path.indexOf("/"); slash !== -1; slash = path.indexOf("/", slash + 1)) {
    if (folderPaths.has(path.slice(0, slash))) return true;
  }
  return false;
}

function addLeadingRuns(path: string, into: Set<string>): void {
  if (path === "") return;
  for (let slash = path.indexOf("/"); slash !== -1; slash = path.indexOf("/", slash + 1)) {
    into.add(path.slice(0, slash));
  }
  into.add(path);
}

// Narrows the library to a query. A matching folder brings its whole subtree;
// a matching note brings only itself; every match brings its ancestors.
// Without a query everything is kept. Both lists keep their input order.
export function filterLibrary(
  notes: readonly NoteSummary[],
  folders: readonly FolderSummary[],
  query: string,
  prebuiltIndex?: SearchIndex,
): FilteredLibrary {
  if (query === "") return { notes: [...notes], folders: [...folders] };
  const index =
    prebuiltIndex && prebuiltIndex.notes === notes && prebuiltIndex.folders === folders
      ? prebuiltIndex
      : buildSearchIndex(notes, folders);

  const matchingFolderPaths = new Set<string>();
  index.folderTexts.forEach((text, i) => {
    if (text.includes(query)) matchingFolderPaths.add(folders[i].relativePath);
  });

  const keptNotes = notes.filter(
    (note, i) =>
      index.noteTexts[i].includes(query) || liesWithinAny(note.relativePath, matchingFolderPaths),
  );

  const visiblePaths = new Set<string>();
  for (const note of keptNotes) addLeadingRuns(note.directory, visiblePaths);
  for (const folder of folders) {
    if (liesWithinAny(folder.relativePath, matchingFolderPaths)) {
      addLeadingRuns(folder.relativePath, visiblePaths);
    }
  }

  return {
    notes: keptNotes,
    folders: folders.filter((folder) => visiblePaths.has(folder.relativePath)),
  };
}
