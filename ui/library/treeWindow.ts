import type { FolderRow, LibraryRow, NoteRow } from "./libraryRows";

// Heights used to place rows that are not drawn. Measured from drawn rows
// when the engine lays them out; these are only the first guess.
export interface RowMetrics {
  folderRow: number;
  noteRow: number;
  // Space an open folder's children block adds around its rows.
  childrenExtra: number;
}

export const ESTIMATED_ROW_METRICS: RowMetrics = { folderRow: 34, noteRow: 34, childrenExtra: 6 };

// Below this many rows the whole tree is drawn; above it only the rows near
// the visible part, so a keystroke repaints a few dozen rows, not thousands.
// It is about what a window draws anyway (the panel's height plus the
// overscan on both sides): a search that narrows to a hundred rows would
// otherwise make all of them in one keystroke.
export const WINDOWING_THRESHOLD = 60;

// offsets[i] is the top of row i within the tree; offsets[rows.length] the
// tree's height. Spacers and the visible range are both read from this one
// table, so an estimate that is slightly off never opens a gap.
//
// The view places its window from per-folder totals (treeLayout.ts) without
// listing every row; these functions over the whole list are the plain
// statement of the same rules, which the layout's tests compare it with.
export function rowOffsets(rows: readonly LibraryRow[], metrics: RowMetrics): Float64Array {
  const offsets = new Float64Array(rows.length + 1);
  const { noteRow, folderRow, childrenExtra } = metrics;
  let top = 0;
  for (let i = 0; i < rows.length; i++) {
    offsets[i] = top;
    const row = rows[i];
    top += row.kind === "note" ? noteRow : folderRow + (row.isOpen ? childrenExtra : 0);
  }
  offsets[rows.length] = top;
  return offsets;
}

export interface RowRange {
  first: number;
  last: number;
}

// The rows that overlap [top, bottom), as inclusive indices.
export function rowsInView(offsets: Float64Array, top: number, bottom: number): RowRange {
  const count = offsets.length - 1;
  if (count <= 0) return { first: 0, last: -1 };
  // First row whose bottom edge lies below `top`.
  let lo = 0;
  let hi = count - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] <= top) lo = mid + 1;
    else hi = mid;
  }
  const first = lo;
  // Last row whose top edge lies above `bottom`.
  lo = first;
  hi = count - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (offsets[mid] < bottom) lo = mid;
    else hi = mid - 1;
  }
  return { first, last: Math.max(first, lo) };
}

export type TreeItem =
  | { kind: "spacer"; key: string; height: number }
  | { kind: "note"; row: NoteRow }
  | { kind: "folder"; row: FolderRow; children: TreeItem[] };

// The nested tree to draw for rows first..last. A folder with any descendant
// in range is drawn (its row included, so the nesting stays whole); runs of
// rows out of range become one spacer each, of the height they would take.
export function planTree(
  rows: readonly LibraryRow[],
  offsets: Float64Array,
  range: RowRange,
): TreeItem[] {
  const plan = (start: number, end: number): TreeItem[] => {
    const items: TreeItem[] = [];
    let skippedFrom = -1;
    const flushSpacer = (until: number) => {
      if (skippedFrom === -1) return;
      items.push({
        kind: "spacer",
        key: `spacer:${rows[skippedFrom].key}`,
        height: offsets[until] - offsets[skippedFrom],
      });
      skippedFrom = -1;
    };
    let i = start;
    while (i < end) {
      const row = rows[i];
      const next = row.kind === "folder" ? row.subtreeEnd : i + 1;
      const inRange = next - 1 >= range.first && i <= range.last;
      if (!inRange) {
        if (skippedFrom === -1) skippedFrom = i;
      } else {
        flushSpacer(i);
        if (row.kind === "note") items.push({ kind: "note", row });
        else items.push({ kind: "folder", row, children: plan(i + 1, next) });
      }
      i = next;
    }
    flushSpacer(end);
    return items;
  };
  return plan(0, rows.length);
}
