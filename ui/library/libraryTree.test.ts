import { buildLibraryTree, sortedChildFolders, sortedNotes, type LibraryTreeNode } from "./libraryTree";
import { folderAt, noteAt } from "../testing/fakeNotebook";

function child(node: LibraryTreeNode, ...names: string[]): LibraryTreeNode {
  return names.reduce((current, name) => {
    const next = current.folders.get(name);
    if (!next) throw new Error(`no folder ${name}`);
    return next;
  }, node);
}

test("folders and notes land under their paths", () => {
  const root = buildLibraryTree(
    [noteAt("top"), noteAt("a/b/deep")],
    [folderAt("a"), folderAt("a/b"), folderAt("c")],
  );
  expect(root.folder).toBeNull();
  expect(root.notes.map((n) => n.id)).toEqual(["top"]);
  expect([...root.folders.keys()]).toEqual(["a", "c"]);
  expect(child(root, "a", "b").notes.map((n) => n.id)).toEqual(["a/b/deep"]);
  expect(child(root, "a", "b").folder).toEqual(folderAt("a/b"));
});

test("a folder known only from a note's path gets a record made from the path", () => {
  const root = buildLibraryTree([noteAt("x/y/z", 42)], []);
  expect(child(root, "x").folder).toEqual({ id: "x", name: "x", relativePath: "x", directory: "", updatedAtMs: 42 });
  expect(child(root, "x", "y").folder).toEqual({
    id: "x/y",
    name: "y",
    relativePath: "x/y",
    directory: "x",
    updatedAtMs: 42,
  });
});

test("a folder's own record replaces one made up for a subfolder that came first", () => {
  const parent = folderAt("p", 7);
  const root = buildLibraryTree([], [folderAt("p/q", 9), parent]);
  expect(child(root, "p").folder).toBe(parent);
  expect(child(root, "p", "q").folder?.updatedAtMs).toBe(9);
});

test("empty pieces of a path are ignored", () => {
  const root = buildLibraryTree([], [{ ...folderAt("a/b"), relativePath: "/a//b/" }]);
  expect(child(root, "a", "b").folder?.id).toBe("a/b");
});

test("each level sorts subfolders by name and notes by title, locale-aware", () => {
  const root = buildLibraryTree(
    [noteAt("zeta", 1, "zeta"), noteAt("alpha", 1, "Alpha"), noteAt("eclair", 1, "Éclair"), noteAt("beta", 1, "beta")],
    [folderAt("Zoo"), folderAt("apple"), folderAt("Banana")],
  );
  expect(sortedChildFolders(root).map((n) => n.folder?.name)).toEqual(["apple", "Banana", "Zoo"]);
  expect(sortedNotes(root).map((n) => n.title)).toEqual(["Alpha", "beta", "Éclair", "zeta"]);
});
