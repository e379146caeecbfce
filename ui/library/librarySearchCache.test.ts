import { buildLibraryIndex, selectLibrary, selectedRows } from "./libraryIndex";
import { LibrarySearchCache } from "./librarySearchCache";
import { planLayoutWindow, type TreeLayout } from "./treeLayout";
import { ESTIMATED_ROW_METRICS, type TreeItem } from "./treeWindow";
import { folderAt, noteAt } from "../testing/fakeNotebook";

const notes = [noteAt("work/plan"), noteAt("work/planet"), noteAt("home/plants"), noteAt("home/recipes"), noteAt("top")];
const folders = [folderAt("work"), folderAt("home")];
const idsOf = (rows: ReturnType<typeof selectedRows>) => rows.map((row) => row.key);
// The keys of every row the layout draws, in order.
const keysOf = (items: TreeItem[]): string[] =>
  items.flatMap((item) =>
    item.kind === "spacer" ? [] : item.kind === "note" ? [item.row.key] : [item.row.key, ...keysOf(item.children)],
  );
const drawnKeys = (layout: TreeLayout) => keysOf(planLayoutWindow(layout, { first: 0, last: layout.rowCount - 1 }));
const metrics = ESTIMATED_ROW_METRICS;

test("typing a word and erasing it draws at each step what a fresh search draws", () => {
  const index = buildLibraryIndex(notes, folders);
  const cache = new LibrarySearchCache();
  const steps = ["p", "pl", "pla", "plan", "plane", "plan", "pla", "pl", "p", "r", "re"];
  for (const query of steps) {
    const layout = cache.layoutOf(index, cache.select(index, query), new Set(), metrics);
    expect([query, drawnKeys(layout)]).toEqual([query, idsOf(selectedRows(index, selectLibrary(index, query), new Set()))]);
  }
});

test("a new listing is searched afresh, and closing a folder draws new rows", () => {
  const cache = new LibrarySearchCache();
  const first = buildLibraryIndex(notes, folders);
  cache.select(first, "plan");
  const grown = buildLibraryIndex([...notes, noteAt("home/plan-b")], folders);
  const selection = cache.select(grown, "plan");
  expect(drawnKeys(cache.layoutOf(grown, selection, new Set(), metrics))).toContain("note:home/plan-b");
  expect(drawnKeys(cache.layoutOf(grown, selection, new Set(["home"]), metrics))).not.toContain("note:home/plan-b");
});
