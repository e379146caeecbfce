import type { NoteSummary } from "../bridge/types";
import { buildLibraryIndex, selectLibrary, selectedRows } from "./libraryIndex";
import { buildTreeLayout, layoutRowsInView, offsetOfRow, planLayoutWindow } from "./treeLayout";
import { planTree, rowOffsets, rowsInView, type RowMetrics } from "./treeWindow";
import { folderAt, noteAt } from "../testing/fakeNotebook";

// A hand-made library: nesting three deep, a folder known only from a note's
// path (made/), an empty folder, notes at the top, and titles whose order
// differs from their ids'.
const handMade = {
  notes: [
    noteAt("work/plans/q1", 5, "Q1 plan"),
    noteAt("work/plans/q2", 6, "Q2 plan"),
    noteAt("work/ideas", 7, "Ideas"),
    noteAt("work/alpha", 8, "Alpha"),
    noteAt("made/up/deep", 9, "Deep plan"),
    noteAt("home/recipes", 10, "Recipes"),
    noteAt("zeta", 11, "Zeta"),
    noteAt("apple", 12, "Apple plan"),
  ],
  folders: [folderAt("work"), folderAt("work/plans"), folderAt("home"), folderAt("empty")],
};

// A larger seeded library, so windows cut through runs of notes and folders.
function seededLibrary(seed: number) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state / 2 ** 31;
  };
  const dirs = ["", "a", "a/b", "a/b/c", "a/d", "e", "e/f", "g"];
  const notes: NoteSummary[] = [];
  for (let i = 0; i < 60; i++) {
    const dir = dirs[Math.floor(next() * dirs.length)];
    const title = `${["plan", "idea", "note"][i % 3]} ${i}`;
    notes.push(noteAt(dir === "" ? `n${i}` : `${dir}/n${i}`, i, title));
  }
  return { notes, folders: ["a", "a/b", "e", "h"].map((path) => folderAt(path)) };
}

// Whole-pixel and fractional heights; the fractions add up exactly, so the
// list's running sums and the folders' totals agree to the bit.
const METRICS: RowMetrics[] = [
  { folderRow: 30, noteRow: 20, childrenExtra: 5 },
  { folderRow: 34.5, noteRow: 33.25, childrenExtra: 0 },
];

const cases = [
  { name: "hand-made", library: handMade, queries: ["", "plan", "work", "up", "nothing"], closings: [[], ["work"], ["work/plans", "made"], ["work", "home", "empty", "made/up"]] },
  { name: "seeded", library: seededLibrary(7), queries: ["", "plan", "a/b", "1"], closings: [[], ["a/b"], ["a", "e/f"]] },
];

describe.each(cases)("$name library: placing the window from folder totals agrees with the whole row list", ({ library, queries, closings }) => {
  const index = buildLibraryIndex(library.notes, library.folders);
  const combos = queries.flatMap((query) => closings.flatMap((closed) => METRICS.map((metrics) => ({ query, closed, metrics }))));

  test.each(combos)("query $query, closed $closed, rows $metrics.noteRow", ({ query, closed, metrics }) => {
    const selection = selectLibrary(index, query);
    const collapsed = new Set(closed);
    const rows = selectedRows(index, selection, collapsed);
    const offsets = rowOffsets(rows, metrics);
    const layout = buildTreeLayout(index, selection, collapsed, metrics);

    expect([layout.rowCount, layout.height]).toEqual([rows.length, offsets[rows.length]]);
    const tops = Array.from({ length: rows.length + 1 }, (_, n) => offsetOfRow(layout, n));
    expect(tops).toEqual([...offsets]);

    // Edges of every row, just either side of them, and far outside the tree.
    const height = offsets[rows.length];
    const probes = [-100, -1, 0, height, height + 1, height + 500];
    for (const edge of offsets) probes.push(edge - 0.5, edge, edge + 0.5);
    for (const top of probes) {
      for (const span of [1, 40, 95]) {
        const range = rowsInView(offsets, top, top + span);
        expect([top, span, layoutRowsInView(layout, top, top + span)]).toEqual([top, span, range]);
        expect(planLayoutWindow(layout, range)).toEqual(planTree(rows, offsets, range));
      }
    }
    const everything = { first: 0, last: rows.length - 1 };
    expect(planLayoutWindow(layout, everything)).toEqual(planTree(rows, offsets, everything));
  });
});

test("a tree with nothing drawn has no rows, no height and nothing to plan", () => {
  const index = buildLibraryIndex([noteAt("a/x")], [folderAt("a")]);
  const layout = buildTreeLayout(index, selectLibrary(index, "nothing"), new Set(), METRICS[0]);
  expect([layout.rowCount, layout.height]).toEqual([0, 0]);
  expect(layoutRowsInView(layout, 0, 100)).toEqual({ first: 0, last: -1 });
  expect(planLayoutWindow(layout, { first: 0, last: -1 })).toEqual([]);
});
