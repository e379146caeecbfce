import { filterLibrary, libraryQuery } from "./libraryQuery";
import { folderAt, noteAt } from "../testing/fakeNotebook";

const folders = [
  folderAt("projects"),
  folderAt("projects/client"),
  folderAt("projects/client/empty"),
  folderAt("a"),
  folderAt("a/b"),
  folderAt("archive"),
];
const notes = [
  noteAt("readme"),
  noteAt("projects/plan"),
  noteAt("projects/client/brief"),
  noteAt("a/b/ideas"),
  noteAt("a/b/shopping"),
  noteAt("a/other"),
  noteAt("archive/old"),
];

const ids = (records: { id: string }[]) => records.map((record) => record.id);

test.each([
  ["surrounding spaces and capitals", "  Proj ", "proj"],
  ["spaces only", "   ", ""],
  ["an empty text", "", ""],
])("the query of %s", (_case, text, query) => {
  expect(libraryQuery(text)).toBe(query);
});

test.each([
  {
    name: "no query keeps everything in input order",
    query: "",
    notes: ids(notes),
    folders: ids(folders),
  },
  {
    name: "a matching folder brings its whole subtree, empty folders included",
    query: "projects",
    notes: ["projects/plan", "projects/client/brief"],
    folders: ["projects", "projects/client", "projects/client/empty"],
  },
  {
    name: "a matching note brings its ancestors, not its siblings",
    query: "ideas",
    notes: ["a/b/ideas"],
    folders: ["a", "a/b"],
  },
  {
    name: "a nested matching folder brings its ancestors and its subtree only",
    query: "client",
    notes: ["projects/client/brief"],
    folders: ["projects", "projects/client", "projects/client/empty"],
  },
  {
    name: "a note matches on its directory",
    query: "a/b",
    notes: ["a/b/ideas", "a/b/shopping"],
    folders: ["a", "a/b"],
  },
  {
    name: "a top-level note brings no folder",
    query: "readme",
    notes: ["readme"],
    folders: [],
  },
  {
    name: "a note matches on its file name with .md",
    query: "old.md",
    notes: ["archive/old"],
    folders: ["archive"],
  },
  {
    name: "nothing matches",
    query: "zebra",
    notes: [],
    folders: [],
  },
])("$name", ({ query, notes: keptNotes, folders: keptFolders }) => {
  const kept = filterLibrary(notes, folders, query);
  expect(ids(kept.notes)).toEqual(keptNotes);
  expect(ids(kept.folders)).toEqual(keptFolders);
});

test("a folder only holds paths below it, not paths that merely start with its name", () => {
  // "s docs" matches the folder "docs" ("docs docs") and nothing else.
  const kept = filterLibrary(
    [noteAt("docsextra/x", 1, "X"), noteAt("docs/y", 1, "Y")],
    [folderAt("docs"), folderAt("docsextra")],
    "s docs",
  );
  expect(ids(kept.notes)).toEqual(["docs/y"]);
  expect(ids(kept.folders)).toEqual(["docs"]);
});

test("a folder matching by name keeps a note whose path has no folder record", () => {
  const kept = filterLibrary(
    [noteAt("travel/japan/kyoto", 1, "Temples")],
    [folderAt("travel")],
    "travel",
  );
  expect(ids(kept.notes)).toEqual(["travel/japan/kyoto"]);
  expect(ids(kept.folders)).toEqual(["travel"]);
});
