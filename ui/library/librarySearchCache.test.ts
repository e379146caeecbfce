import { buildLibraryIndex, selectLibrary, selectedRows } from "./libraryIndex";
import { LibrarySearchCache } from "./librarySearchCache";
import { folderAt, noteAt } from "../testing/fakeNotebook";

const notes = [noteAt("work/plan"), noteAt("work/planet"), noteAt("home/plants"), noteAt("home/recipes"), noteAt("top")];
const folders = [folderAt("work"), folderAt("home")];
const idsOf = (rows: ReturnType<typeof selectedRows>) => rows.map((row) => row.key);

test("typing a word and erasing it draws at each step what a fresh search draws", () => {
  const index = buildLibraryIndex(notes, folders);
  const cache = new LibrarySearchCache();
  const steps = ["p", "pl", "pla", "plan", "plane", "plan", "pla", "pl", "p", "r", "re"];
  for (const query of steps) {
    const rows = cache.rowsOf(index, cache.select(index, query), new Set());
    expect([query, idsOf(rows)]).toEqual([query, idsOf(selectedRows(index, selectLibrary(index, query), new Set()))]);
  }
});

test("a new listing is searched afresh, and closing a folder draws new rows", () => {
  const cache = new LibrarySearchCache();
  const first = buildLibraryIndex(notes, folders);
  cache.select(first, "plan");
  const grown = buildLibraryIndex([...notes, noteAt("home/plan-b")], folders);
  const selection = cache.select(grown, "plan");
  expect(idsOf(cache.rowsOf(grown, selection, new Set()))).toContain("note:home/plan-b");
  expect(idsOf(cache.rowsOf(grown, selection, new Set(["home"])))).not.toContain("note:home/plan-b");
});
