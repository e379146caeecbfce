import { type LibraryIndex, type LibrarySelection, folderRecordOf, noteRowOf } from "./libraryIndex";
import type { FolderRow } from "./libraryRows";
import type { RowMetrics, RowRange, TreeItem } from "./treeWindow";

// The drawn tree's shape, kept per folder rather than per row: how many rows
// and how many pixels each open folder's children block holds. A library of
// 100,000 notes has a few thousand folders, so this is built in a fraction of
// the time a list of every row takes, and the window is placed by walking
// down the folders instead of searching a table of every row's offset.
//
// Rows and offsets agree exactly with the whole list (selectedRows, then
// rowOffsets): same order, same row indices, same heights.
export interface TreeLayout {
  index: LibraryIndex;
  selection: LibrarySelection;
  metrics: RowMetrics;
  isOpen: Uint8Array;
  // Rows and height of each folder's children block, its own row left out.
  contentRows: Int32Array;
  contentHeight: Float64Array;
  // The whole tree.
  rowCount: number;
  height: number;
}

export function buildTreeLayout(
  index: LibraryIndex,
  selection: LibrarySelection,
  collapsedFolderIds: ReadonlySet<string>,
  metrics: RowMetrics,
): TreeLayout {
  const { nodeParent, nodeFolder, folders, nodePath } = index;
  const { visibleNodes, keptNotesIn } = selection;
  const nodeCount = nodeParent.length;
  const isOpen = new Uint8Array(nodeCount);
  const contentRows = new Int32Array(nodeCount);
  const contentHeight = new Float64Array(nodeCount);
  const { folderRow, noteRow, childrenExtra } = metrics;
  for (let node = 0; node < nodeCount; node++) {
    contentRows[node] = keptNotesIn[node];
    contentHeight[node] = keptNotesIn[node] * noteRow;
  }
  isOpen[0] = 1;
  // Children come after their parent, so walking backwards finishes every
  // folder before its parent adds it up.
  for (let node = nodeCount - 1; node > 0; node--) {
    if (!visibleNodes[node]) continue;
    const f = nodeFolder[node];
    const id = f !== -1 ? folders[f].id : nodePath[node];
    const open = collapsedFolderIds.size === 0 || !collapsedFolderIds.has(id);
    isOpen[node] = open ? 1 : 0;
    const parent = nodeParent[node];
    contentRows[parent] += 1 + (open ? contentRows[node] : 0);
    contentHeight[parent] += folderRow + (open ? childrenExtra + contentHeight[node] : 0);
  }
  return {
    index,
    selection,
    metrics,
    isOpen,
    contentRows,
    contentHeight,
    rowCount: contentRows[0],
    height: contentHeight[0],
  };
}

// Rows a folder takes in the list: its own row, then its children if open.
const extentRows = (layout: TreeLayout, node: number) => 1 + (layout.isOpen[node] ? layout.contentRows[node] : 0);

const extentHeight = (layout: TreeLayout, node: number) =>
  layout.metrics.folderRow + (layout.isOpen[node] ? layout.metrics.childrenExtra + layout.contentHeight[node] : 0);

// Where a folder's children block starts, below its row.
const childrenTop = (layout: TreeLayout, top: number) => top + layout.metrics.folderRow + layout.metrics.childrenExtra;

// The k-th note the selection keeps directly in `node`, as an index into the
// library's notes.
function keptNoteAt(layout: TreeLayout, node: number, k: number): number {
  const list = layout.index.nodeNotes[node];
  const { keptNotes } = layout.selection;
  if (layout.selection.keptNotesIn[node] === list.length) return list[k];
  for (const n of list) {
    if (keptNotes[n] && k-- === 0) return n;
  }
  throw new RangeError(`no kept note ${k} in folder ${node}`);
}

// Top of row `row` within the tree; the tree's height for row === rowCount.
export function offsetOfRow(layout: TreeLayout, row: number): number {
  if (row >= layout.rowCount) return layout.height;
  const { index, selection } = layout;
  let node = 0;
  let top = 0;
  let first = 0;
  for (;;) {
    let descended = false;
    for (const child of index.nodeChildren[node]) {
      if (!selection.visibleNodes[child]) continue;
      if (row === first) return top;
      const rows = extentRows(layout, child);
      if (row < first + rows) {
        node = child;
        top = childrenTop(layout, top);
        first += 1;
        descended = true;
        break;
      }
      top += extentHeight(layout, child);
      first += rows;
    }
    if (!descended) return top + (row - first) * layout.metrics.noteRow;
  }
}

// The last row whose top edge lies above `bound` (at or above it when
// `inclusive`), or -1 when none does. Tops only grow down the list.
function lastRowAbove(layout: TreeLayout, bound: number, inclusive: boolean): number {
  if (layout.rowCount === 0) return -1;
  const above = (top: number) => (inclusive ? top <= bound : top < bound);
  if (above(layout.height)) return layout.rowCount - 1;
  const { index, selection, metrics } = layout;
  // Walks a children block whose end is known not to be above the bound.
  const within = (node: number, start: number, firstRow: number): number => {
    let top = start;
    let row = firstRow;
    let found = -1;
    for (const child of index.nodeChildren[node]) {
      if (!selection.visibleNodes[child]) continue;
      if (!above(top)) return found;
      found = row;
      const height = extentHeight(layout, child);
      if (!above(top + height)) {
        if (!layout.isOpen[child]) return row;
        const inner = within(child, childrenTop(layout, top), row + 1);
        return inner === -1 ? row : inner;
      }
      top += height;
      row += extentRows(layout, child);
    }
    const count = selection.keptNotesIn[node];
    if (count === 0 || !above(top)) return found;
    const step = metrics.noteRow;
    let k = Math.min(count - 1, Math.max(0, Math.floor((bound - top) / step)));
    while (k + 1 < count && above(top + (k + 1) * step)) k++;
    while (k > 0 && !above(top + k * step)) k--;
    return row + k;
  };
  return within(0, 0, 0);
}

// The rows that overlap [top, bottom), as inclusive indices: the same answer
// rowsInView gives over the whole list's offsets.
export function layoutRowsInView(layout: TreeLayout, top: number, bottom: number): RowRange {
  if (layout.rowCount === 0) return { first: 0, last: -1 };
  const first = Math.max(0, lastRowAbove(layout, top, true));
  return { first, last: Math.max(first, lastRowAbove(layout, bottom, false)) };
}

// The nested tree to draw for rows range.first..range.last, item for item what
// planTree makes from the whole list: a folder with any descendant in range
// is drawn, and each run of rows out of range becomes one spacer.
export function planLayoutWindow(layout: TreeLayout, range: RowRange): TreeItem[] {
  const { index, selection, metrics, isOpen } = layout;
  const plan = (node: number, start: number, firstRow: number, depth: number): TreeItem[] => {
    const items: TreeItem[] = [];
    let skippedKey: string | null = null;
    let skippedHeight = 0;
    const skip = (key: () => string, height: number) => {
      skippedKey ??= key();
      skippedHeight += height;
    };
    const flushSpacer = () => {
      if (skippedKey === null) return;
      items.push({ kind: "spacer", key: `spacer:${skippedKey}`, height: skippedHeight });
      skippedKey = null;
      skippedHeight = 0;
    };
    let top = start;
    let row = firstRow;
    for (const child of index.nodeChildren[node]) {
      if (!selection.visibleNodes[child]) continue;
      const rows = extentRows(layout, child);
      const height = extentHeight(layout, child);
      const folderKey = () => `folder:${folderRecordOf(index, selection, child).id}`;
      if (row + rows - 1 < range.first || row > range.last) {
        skip(folderKey, height);
      } else {
        flushSpacer();
        const folder = folderRecordOf(index, selection, child);
        const open = isOpen[child] === 1;
        const folderRow: FolderRow = {
          kind: "folder",
          key: `folder:${folder.id}`,
          folder,
          depth,
          isOpen: open,
          childCount: selection.visibleChildCount[child] + selection.keptNotesIn[child],
          subtreeEnd: row + rows,
        };
        const children = open ? plan(child, childrenTop(layout, top), row + 1, depth + 1) : [];
        items.push({ kind: "folder", row: folderRow, children });
      }
      top += height;
      row += rows;
    }
    const count = selection.keptNotesIn[node];
    if (count > 0) {
      const noteKey = (k: number) => () => `note:${index.notes[keptNoteAt(layout, node, k)].id}`;
      const from = Math.max(0, range.first - row);
      const to = Math.min(count - 1, range.last - row);
      if (from > to) {
        skip(noteKey(0), count * metrics.noteRow);
      } else {
        if (from > 0) skip(noteKey(0), from * metrics.noteRow);
        flushSpacer();
        // The drawn notes are consecutive in the folder's kept list.
        let k = 0;
        for (const n of index.nodeNotes[node]) {
          if (!selection.keptNotes[n]) continue;
          if (k >= from && k <= to) items.push({ kind: "note", row: noteRowOf(index, n, depth) });
          if (++k > to) break;
        }
        if (to < count - 1) skip(noteKey(to + 1), (count - 1 - to) * metrics.noteRow);
      }
    }
    flushSpacer();
    return items;
  };
  if (layout.rowCount === 0) return [];
  return plan(0, 0, 0, 0);
}
