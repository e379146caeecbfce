import type { FolderSummary, NoteSummary } from "../bridge/types";
import { type LibraryTreeNode, sortedChildFolders, sortedNotes } from "./libraryTree";

export interface FolderRow {
  kind: "folder";
  key: string;
  folder: FolderSummary;
  depth: number;
  isOpen: boolean;
  // Direct subfolders plus direct notes, as the tree shows them.
  childCount: number;
  // Index just past this folder's last drawn descendant row.
  subtreeEnd: number;
}

export interface NoteRow {
  kind: "note";
  key: string;
  note: NoteSummary;
  depth: number;
}

export type LibraryRow = FolderRow | NoteRow;

// The drawn rows in display order, read straight off a built tree: at every
// level subfolders first, then notes, each sorted by name; the children of a
// closed folder are left out. The view reaches the same rows through the
// library index, which avoids rebuilding the tree per keystroke.
export function flattenLibraryTree(
  root: LibraryTreeNode,
  collapsedFolderIds: ReadonlySet<string>,
): LibraryRow[] {
  const rows: LibraryRow[] = [];
  const visit = (node: LibraryTreeNode, depth: number) => {
    for (const child of sortedChildFolders(node)) {
      const folder = child.folder!;
      const isOpen = !collapsedFolderIds.has(folder.id);
      const row: FolderRow = {
        kind: "folder",
        key: `folder:${folder.id}`,
        folder,
        depth,
        isOpen,
        childCount: child.folders.size + child.notes.length,
        subtreeEnd: 0,
      };
      rows.push(row);
      if (isOpen) visit(child, depth + 1);
      row.subtreeEnd = rows.length;
    }
    for (const note of sortedNotes(node)) {
      rows.push({ kind: "note", key: `note:${note.id}`, note, depth });
    }
  };
  visit(root, 0);
  return rows;
}

