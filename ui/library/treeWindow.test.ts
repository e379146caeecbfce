import { buildLibraryTree } from "./libraryTree";
import { flattenLibraryTree, type LibraryRow } from "./libraryRows";
import { planTree, rowOffsets, rowsInView, type TreeItem } from "./treeWindow";
import { folderAt, noteAt } from "../testing/fakeNotebook";

const metrics = { folderRow: 30, noteRow: 20, childrenExtra: 5 };

// a/ (open) holds a/b/ (open) holding a/b/n1, then a/n2; then the top note t.
function sampleRows(collapsed: string[] = []): LibraryRow[] {
  const tree = buildLibraryTree(
    [noteAt("a/b/n1"), noteAt("a/n2"), noteAt("t")],
    [folderAt("a"), folderAt("a/b")],
  );
  return flattenLibraryTree(tree, new Set(collapsed));
}

// A compact picture of a plan: folders as "name[...]", notes by id, spacers by height.
function outline(items: TreeItem[]): string[] {
  return items.map((item) => {
    if (item.kind === "spacer") return `~${item.height}`;
    if (item.kind === "note") return item.row.note.id;
    return `${item.row.folder.name}[${outline(item.children).join(",")}]`;
  });
}

test("rows list folders first, depth by depth, and skip a closed folder's children", () => {
  const describe = (rows: LibraryRow[]) =>
    rows.map((r) => (r.kind === "folder" ? `${r.folder.id}@${r.depth}#${r.childCount}` : `${r.note.id}@${r.depth}`));
  expect(describe(sampleRows())).toEqual(["a@0#2", "a/b@1#1", "a/b/n1@2", "a/n2@1", "t@0"]);
  expect(describe(sampleRows(["a/b"]))).toEqual(["a@0#2", "a/b@1#1", "a/n2@1", "t@0"]);
  expect(describe(sampleRows(["a"]))).toEqual(["a@0#2", "t@0"]);
});

test("offsets add each row's height and an open folder's children block", () => {
  expect([...rowOffsets(sampleRows(), metrics)]).toEqual([0, 35, 70, 90, 110, 130]);
  expect([...rowOffsets(sampleRows(["a"]), metrics)]).toEqual([0, 30, 50]);
});

test("the whole range draws the nested tree without spacers", () => {
  const rows = sampleRows();
  expect(outline(planTree(rows, rowOffsets(rows, metrics), { first: 0, last: rows.length - 1 }))).toEqual([
    "a[b[a/b/n1],a/n2]",
    "t",
  ]);
});

test.each([
  // Only the last row: the folder a and everything in it become one spacer.
  [{ first: 4, last: 4 }, ["~110", "t"]],
  // Only a/n2: its ancestors stay drawn, its earlier sibling subtree is a spacer.
  [{ first: 3, last: 3 }, ["a[~55,a/n2]", "~20"]],
  // Only a/b/n1: ancestors a and a/b drawn, everything after is a spacer.
  [{ first: 2, last: 2 }, ["a[b[a/b/n1],~20]", "~20"]],
])("the range %o draws %o", (range, expected) => {
  const rows = sampleRows();
  expect(outline(planTree(rows, rowOffsets(rows, metrics), range))).toEqual(expected);
});

test.each([
  [0, 1, { first: 0, last: 0 }],
  [34, 36, { first: 0, last: 1 }],
  [35, 36, { first: 1, last: 1 }],
  [89, 200, { first: 2, last: 4 }],
  [-100, 10_000, { first: 0, last: 4 }],
  [500, 600, { first: 4, last: 4 }],
])("rows in view of [%d, %d)", (top, bottom, expected) => {
  expect(rowsInView(rowOffsets(sampleRows(), metrics), top, bottom)).toEqual(expected);
});

test("no rows, nothing in view", () => {
  expect(rowsInView(rowOffsets([], metrics), 0, 100)).toEqual({ first: 0, last: -1 });
  expect(planTree([], rowOffsets([], metrics), { first: 0, last: -1 })).toEqual([]);
});
