import type { FolderSummary, NoteSummary } from "../bridge/types";
import { buildLibraryIndex, selectLibrary, selectedRows } from "./libraryIndex";
import { filterLibrary } from "./libraryQuery";
import { flattenLibraryTree, type LibraryRow } from "./libraryRows";
import { buildLibraryTree } from "./libraryTree";
import { folderAt, noteAt } from "../testing/fakeNotebook";

// The filtering rule written out literally, path strings and all, as the
// model the indexed search must agree with.
function modelFilter(notes: NoteSummary[], folders: FolderSummary[], query: string) {
  if (query === "") return { notes, folders };
  const within = (path: string, folder: string) => path === folder || path.startsWith(`${folder}/`);
  const matching = folders.filter((f) => `${f.name} ${f.relativePath}`.toLowerCase().includes(query));
  const inMatching = (path: string) => matching.some((f) => within(path, f.relativePath));
  const keptNotes = notes.filter(
    (n) => `${n.title} ${n.relativePath} ${n.directory}`.toLowerCase().includes(query) || inMatching(n.relativePath),
  );
  const visible = new Set<string>();
  const addRuns = (path: string) => {
    const segments = path.split("/");
    segments.forEach((_, i) => visible.add(segments.slice(0, i + 1).join("/")));
  };
  keptNotes.forEach((n) => n.directory !== "" && addRuns(n.directory));
  folders.filter((f) => inMatching(f.relativePath)).forEach((f) => addRuns(f.relativePath));
  return { notes: keptNotes, folders: folders.filter((f) => visible.has(f.relativePath)) };
}

function seeded(seed: number) {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

// A small random library with folders known only from note paths, folders
// listed child-first, shared titles and names that sort differently by case.
function randomLibrary(seed: number) {
  const next = seeded(seed);
  const pick = <T,>(list: T[]) => list[Math.floor(next() * list.length)];
  const names = ["alpha", "Beta", "gamma", "Delta", "ideas", "Éclair", "plan"];
  const paths = new Set<string>();
  for (let i = 0; i < 12; i++) {
    const depth = 1 + Math.floor(next() * 3);
    paths.add(Array.from({ length: depth }, () => pick(names)).join("/"));
  }
  const folderPaths = [...paths].filter(() => next() < 0.6).reverse();
  const folders = folderPaths.map((path, i) => folderAt(path, 100 + i));
  const notes: NoteSummary[] = [];
  for (let i = 0; i < 30; i++) {
    const dir = next() < 0.2 ? "" : pick([...paths]);
    const title = pick(["Plan", "plan", "Ideas", "Zebra", "apple", "Meeting notes", "éclair"]);
    notes.push(noteAt(dir === "" ? `note-${i}` : `${dir}/note-${i}`, 1000 + i, title));
  }
  return { notes, folders };
}

const describeRows = (rows: LibraryRow[]) =>
  rows.map((r) =>
    r.kind === "folder"
      ? `${"  ".repeat(r.depth)}${JSON.stringify(r.folder)} open=${r.isOpen} count=${r.childCount} end=${r.subtreeEnd}`
      : `${"  ".repeat(r.depth)}${r.note.id}`,
  );

test.each(Array.from({ length: 25 }, (_, seed) => seed + 1))(
  "random library %i: the indexed search draws what the tree model draws",
  (seed) => {
    const { notes, folders } = randomLibrary(seed);
    const index = buildLibraryIndex(notes, folders);
    // "a alpha" and "s ideas" span a folder's name and its path, so only folders match them.
    for (const query of ["", "a", "plan", "ideas", "beta/", "éc", "note-1", "zzz", "a alpha", "s ideas", "a gamma"]) {
      const model = modelFilter(notes, folders, query);
      const kept = filterLibrary(notes, folders, query, index);
      expect(kept.notes.map((n) => n.id)).toEqual(model.notes.map((n) => n.id));
      expect(kept.folders.map((f) => f.id)).toEqual(model.folders.map((f) => f.id));

      const tree = buildLibraryTree(model.notes, model.folders);
      const selection = selectLibrary(index, query);
      const collapsed = new Set(folders.filter((_, i) => i % 3 === 0).map((f) => f.id));
      for (const closed of [new Set<string>(), collapsed]) {
        expect(describeRows(selectedRows(index, selection, closed))).toEqual(
          describeRows(flattenLibraryTree(tree, closed)),
        );
      }
    }
  },
);

test.each(Array.from({ length: 10 }, (_, seed) => seed + 1))(
  "random library %i: typing on from what the last keystroke kept keeps what a fresh search keeps",
  (seed) => {
    const { notes, folders } = randomLibrary(seed);
    const index = buildLibraryIndex(notes, folders);
    for (const typed of ["alpha/gamma", "plan", "a alpha", "note-1", "éclair", "ideas/"]) {
      let before = null;
      for (let end = 1; end <= typed.length; end++) {
        const query = typed.slice(0, end);
        const selection = selectLibrary(index, query, before);
        const fresh = selectLibrary(index, query);
        const kept = (s: typeof selection) => [query, [...s.keptNotes], [...s.keptNoteList], [...s.keptFolders], [...s.madeUpUpdatedAtMs]];
        expect(kept(selection)).toEqual(kept(fresh));
        expect([...fresh.keptNoteList]).toEqual([...fresh.keptNotes.keys()].filter((n) => fresh.keptNotes[n]));
        expect(describeRows(selectedRows(index, selection, new Set()))).toEqual(describeRows(selectedRows(index, fresh, new Set())));
        before = { index, query, selection };
      }
    }
  },
);

test("counts and child counts follow the kept items only", () => {
  const notes = [noteAt("a/b/ideas"), noteAt("a/b/other"), noteAt("a/x")];
  const folders = [folderAt("a"), folderAt("a/b"), folderAt("c")];
  const index = buildLibraryIndex(notes, folders);
  const selection = selectLibrary(index, "ideas");
  expect([selection.keptNoteCount, selection.keptFolderCount]).toEqual([1, 2]);
  const rows = selectedRows(index, selection, new Set());
  expect(rows.map((r) => (r.kind === "folder" ? `${r.folder.name}:${r.childCount}` : r.note.id))).toEqual([
    "a:1",
    "b:1",
    "a/b/ideas",
  ]);
});
