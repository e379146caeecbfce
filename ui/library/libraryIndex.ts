import type { FolderSummary, NoteSummary } from "../bridge/types";
import { compareNames } from "./libraryTree";
import type { FolderRow, LibraryRow, NoteRow } from "./libraryRows";

// The library's folder tree laid out once per listing, so that a search
// keystroke only marks what it keeps and walks the pre-sorted tree: no maps,
// no path strings and no sorting per keystroke.
//
// Node 0 is the top of the library. Nodes are created parent first, so a
// node's index is always greater than its parent's.
export interface LibraryIndex {
  notes: readonly NoteSummary[];
  folders: readonly FolderSummary[];
  noteTexts: string[];
  folderTexts: string[];
  nodePath: string[];
  nodeName: string[];
  nodeParent: Int32Array;
  // Child nodes sorted by name; note indices sorted by title (ties keep list order).
  nodeChildren: number[][];
  nodeNotes: number[][];
  // The last folder record naming the node, or -1 for a folder known only from paths.
  nodeFolder: Int32Array;
  noteNode: Int32Array;
  // -1 for a folder record whose path names no folder.
  folderNode: Int32Array;
  // Each note's row, made the first time it is drawn: a note's row is the
  // same under every query, and a keystroke that keeps most of a large
  // library would otherwise make a row and its key for every note again.
  noteRows: (NoteRow | undefined)[];
}

const segmentsOf = (path: string) => path.split("/").filter((piece) => piece !== "");

export function buildLibraryIndex(
  notes: readonly NoteSummary[],
  folders: readonly FolderSummary[],
): LibraryIndex {
  const nodePath = [""];
  const nodeName = [""];
  const parents = [-1];
  const nodeByPath = new Map<string, number>([["", 0]]);

  const nodeFor = (segments: string[]): number => {
    let node = 0;
    let path = "";
    for (const segment of segments) {
      path = path === "" ? segment : `${path}/${segment}`;
      let child = nodeByPath.get(path);
      if (child === undefined) {
        child = nodePath.length;
        nodePath.push(path);
        nodeName.push(segment);
        parents.push(node);
        nodeByPath.set(path, child);
      }
      node = child;
    }
    return node;
  };

  const folderNode = new Int32Array(folders.length);
  folders.forEach((folder, f) => {
    const segments = segmentsOf(folder.relativePath);
    folderNode[f] = segments.length === 0 ? -1 : nodeFor(segments);
  });
  const noteNode = new Int32Array(notes.length);
  notes.forEach((note, n) => {
    noteNode[n] = nodeFor(segmentsOf(note.relativePath).slice(0, -1));
  });

  const nodeCount = nodePath.length;
  const nodeFolder = new Int32Array(nodeCount).fill(-1);
  folderNode.forEach((node, f) => {
    if (node !== -1) nodeFolder[node] = f;
  });
  const nodeChildren: number[][] = Array.from({ length: nodeCount }, () => []);
  for (let node = 1; node < nodeCount; node++) nodeChildren[parents[node]].push(node);
  for (const children of nodeChildren) children.sort((a, b) => compareNames(nodeName[a], nodeName[b]));
  const nodeNotes: number[][] = Array.from({ length: nodeCount }, () => []);
  noteNode.forEach((node, n) => nodeNotes[node].push(n));
  for (const list of nodeNotes) {
    list.sort((a, b) => compareNames(notes[a].title, notes[b].title) || a - b);
  }

  return {
    notes,
    folders,
    noteTexts: notes.map((note) => `${note.title} ${note.relativePath} ${note.directory}`.toLowerCase()),
    folderTexts: folders.map((folder) => `${folder.name} ${folder.relativePath}`.toLowerCase()),
    nodePath,
    nodeName,
    nodeParent: Int32Array.from(parents),
    nodeChildren,
    nodeNotes,
    nodeFolder,
    noteNode,
    folderNode,
    noteRows: new Array<NoteRow | undefined>(notes.length),
  };
}

// What a query keeps, as flags over the index.
export interface LibrarySelection {
  keptNotes: Uint8Array;
  // The kept notes' indices in list order, so that the work after a match,
  // and the next keystroke's narrowing, go over what was kept rather than
  // over every note of the library.
  keptNoteList: Int32Array;
  keptFolders: Uint8Array;
  keptNoteCount: number;
  keptFolderCount: number;
  // Folders drawn in the tree, made-up ones included.
  visibleNodes: Uint8Array;
  visibleChildCount: Int32Array;
  keptNotesIn: Int32Array;
  // For a folder known only from paths: the time of the first kept record
  // whose path passes through it.
  madeUpUpdatedAtMs: Float64Array;
}

// What a query kept, for the next keystroke.
export interface KeptByQuery {
  index: LibraryIndex;
  query: string;
  selection: LibrarySelection;
}

// A matching folder keeps its whole subtree; a matching note keeps itself;
// every kept item keeps the folders above it. An empty query keeps all.
// `before`: what a shorter query kept; a query that carries it on (typing
// on) can only keep what it kept, since a text holding the longer query
// holds the shorter one too, so only those are tested.
export function selectLibrary(index: LibraryIndex, query: string, before?: KeptByQuery | null): LibrarySelection {
  const narrowing = before && before.index === index && before.query !== "" && query.startsWith(before.query) ? before.selection : null;
  const { notes, folders, nodeParent, noteNode, folderNode, noteTexts, folderTexts } = index;
  const nodeCount = nodeParent.length;
  const keptNotes = new Uint8Array(notes.length);
  const keptFolders = new Uint8Array(folders.length);
  const visibleNodes = new Uint8Array(nodeCount);
  visibleNodes[0] = 1;

  const showWithAncestors = (start: number) => {
    for (let node = start; node > 0 && !visibleNodes[node]; node = nodeParent[node]) visibleNodes[node] = 1;
  };

  let keptNoteList: Int32Array;
  if (query === "") {
    keptNotes.fill(1);
    visibleNodes.fill(1);
    keptNoteList = new Int32Array(notes.length);
    for (let n = 0; n < notes.length; n++) keptNoteList[n] = n;
  } else {
    // Folders inside a matching folder, the matching one included.
    const inMatch = new Uint8Array(nodeCount);
    for (let f = 0; f < folders.length; f++) {
      if (narrowing && !narrowing.keptFolders[f]) continue;
      if (folderNode[f] !== -1 && folderTexts[f].includes(query)) inMatch[folderNode[f]] = 1;
    }
    for (let node = 1; node < nodeCount; node++) {
      if (inMatch[nodeParent[node]]) inMatch[node] = 1;
    }
    const candidates = narrowing ? narrowing.keptNoteList : null;
    const candidateCount = candidates ? candidates.length : notes.length;
    const kept = new Int32Array(candidateCount);
    let keptCount = 0;
    for (let c = 0; c < candidateCount; c++) {
      const n = candidates ? candidates[c] : c;
      if (inMatch[noteNode[n]] || noteTexts[n].includes(query)) {
        keptNotes[n] = 1;
        kept[keptCount++] = n;
        showWithAncestors(noteNode[n]);
      }
    }
    // A copy of just the kept part: the cache holds a few selections, and a
    // view of the whole buffer would keep every candidate's slot alive.
    keptNoteList = kept.slice(0, keptCount);
    for (let f = 0; f < folders.length; f++) {
      const node = folderNode[f];
      if (node !== -1 && inMatch[node]) showWithAncestors(node);
    }
  }

  let keptFolderCount = 0;
  for (let f = 0; f < folders.length; f++) {
    const node = folderNode[f];
    if (node !== -1 && visibleNodes[node]) {
      keptFolders[f] = 1;
      keptFolderCount++;
    }
  }
  const keptNotesIn = new Int32Array(nodeCount);
  for (const n of keptNoteList) keptNotesIn[noteNode[n]]++;
  const visibleChildCount = new Int32Array(nodeCount);
  for (let node = 1; node < nodeCount; node++) {
    if (visibleNodes[node]) visibleChildCount[nodeParent[node]]++;
  }

  // Made-up records take their time from the first record, folders before
  // notes, whose path created them.
  const madeUpUpdatedAtMs = new Float64Array(nodeCount).fill(Number.NaN);
  const stamp = (start: number, updatedAtMs: number) => {
    for (let node = start; node > 0 && Number.isNaN(madeUpUpdatedAtMs[node]); node = nodeParent[node]) {
      madeUpUpdatedAtMs[node] = updatedAtMs;
    }
  };
  for (let f = 0; f < folders.length; f++) {
    if (keptFolders[f]) stamp(folderNode[f], folders[f].updatedAtMs);
  }
  for (const n of keptNoteList) {
    // A note whose folder is stamped has every folder above it stamped too.
    if (Number.isNaN(madeUpUpdatedAtMs[noteNode[n]])) stamp(noteNode[n], notes[n].updatedAtMs);
  }

  return {
    keptNotes,
    keptNoteList,
    keptFolders,
    keptNoteCount: keptNoteList.length,
    keptFolderCount,
    visibleNodes,
    visibleChildCount,
    keptNotesIn,
    madeUpUpdatedAtMs,
  };
}

export function folderRecordOf(index: LibraryIndex, selection: LibrarySelection, node: number): FolderSummary {
  const f = index.nodeFolder[node];
  if (f !== -1) return index.folders[f];
  const parent = index.nodeParent[node];
  return {
    id: index.nodePath[node],
    name: index.nodeName[node],
    relativePath: index.nodePath[node],
    directory: parent > 0 ? index.nodePath[parent] : "",
    updatedAtMs: selection.madeUpUpdatedAtMs[node],
  };
}

// The drawn rows in display order: at every level subfolders first, then
// notes, each sorted by name; the children of a closed folder are left out.
// The view draws only a window of these, made straight from the tree's
// layout (treeLayout.ts); the whole list is what that layout must agree with.
export function selectedRows(
  index: LibraryIndex,
  selection: LibrarySelection,
  collapsedFolderIds: ReadonlySet<string>,
): LibraryRow[] {
  const rows: LibraryRow[] = [];
  const { visibleNodes, keptNotes } = selection;
  const visit = (node: number, depth: number) => {
    for (const child of index.nodeChildren[node]) {
      if (!visibleNodes[child]) continue;
      const folder = folderRecordOf(index, selection, child);
      const isOpen = collapsedFolderIds.size === 0 || !collapsedFolderIds.has(folder.id);
      const row: FolderRow = {
        kind: "folder",
        key: `folder:${folder.id}`,
        folder,
        depth,
        isOpen,
        childCount: selection.visibleChildCount[child] + selection.keptNotesIn[child],
        subtreeEnd: 0,
      };
      rows.push(row);
      if (isOpen) visit(child, depth + 1);
      row.subtreeEnd = rows.length;
    }
    for (const n of index.nodeNotes[node]) {
      if (keptNotes[n]) rows.push(noteRowOf(index, n, depth));
    }
  };
  visit(0, 0);
  return rows;
}

// Note n's row, made once per listing: a note sits at the same depth under
// every query.
export function noteRowOf(index: LibraryIndex, n: number, depth: number): NoteRow {
  const note = index.notes[n];
  return (index.noteRows[n] ??= { kind: "note", key: `note:${note.id}`, note, depth });
}

// Ids of every folder the selection draws, made-up folders included.
export function drawnFolderIds(index: LibraryIndex, selection: LibrarySelection): Set<string> {
  const ids = new Set<string>();
  for (let node = 1; node < index.nodeParent.length; node++) {
    if (selection.visibleNodes[node]) ids.add(folderRecordOf(index, selection, node).id);
  }
  return ids;
}
