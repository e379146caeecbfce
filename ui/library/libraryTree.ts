import type { FolderSummary, NoteSummary } from "../bridge/types";

export interface LibraryTreeNode {
  // Null only for the root.
  folder: FolderSummary | null;
  // Keyed by the child folder's own name (its last path segment).
  folders: Map<string, LibraryTreeNode>;
  // Notes directly in this folder, in the order they were given.
  notes: NoteSummary[];
}

function emptyNode(folder: FolderSummary | null): LibraryTreeNode {
  return { folder, folders: new Map(), notes: [] };
}

function segmentsOf(relativePath: string): string[] {
  return relativePath.split("/").filter((piece) => piece !== "");
}

// Walks down from `root` along `segments`, creating the folders that exist
// only as part of a path with a record made up from that path.
function walk(root: LibraryTreeNode, segments: string[], updatedAtMs: number): LibraryTreeNode {
  let node = root;
  let pathSoFar = "";
  for (const segment of segments) {
    const parentPath = pathSoFar;
    pathSoFar = parentPath === "" ? segment : `${parentPath}/${segment}`;
    let child = node.folders.get(segment);
    if (!child) {
      child = emptyNode({
        id: pathSoFar,
        name: segment,
        relativePath: pathSoFar,
        directory: parentPath,
        updatedAtMs,
      });
      node.folders.set(segment, child);
    }
    node = child;
  }
  return node;
}

// The library as a tree of folders. The view draws from the library index
// (libraryIndex.ts), which is faster; this plain tree, with its rows
// (flattenLibraryTree), is kept as the reference the index's tests compare it
// with.
export function buildLibraryTree(
  notes: readonly NoteSummary[],
  folders: readonly FolderSummary[],
): LibraryTreeNode {
  const root = emptyNode(null);
  for (const folder of folders) {
    const segments = segmentsOf(folder.relativePath);
    if (segments.length === 0) continue;
    walk(root, segments, folder.updatedAtMs).folder = folder;
  }
  for (const note of notes) {
    const segments = segmentsOf(note.relativePath);
    walk(root, segments.slice(0, -1), note.updatedAtMs).notes.push(note);
  }
  return root;
}

const collator = new Intl.Collator();

// Locale-aware order, as the user's own file manager would sort names.
export const compareNames: (a: string, b: string) => number = collator.compare;

export function sortedChildFolders(node: LibraryTreeNode): LibraryTreeNode[] {
  return [...node.folders.entries()]
    .sort(([a], [b]) => compareNames(a, b))
    .map(([, child]) => child);
}

export function sortedNotes(node: LibraryTreeNode): NoteSummary[] {
  return [...node.notes].sort((a, b) => compareNames(a.title, b.title));
}

