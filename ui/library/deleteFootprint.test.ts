import { folderFootprint } from "./deleteFootprint";
import { folderAt, noteAt } from "../testing/fakeNotebook";

const projects = folderAt("projects");

test.each([
  [
    "three notes, one of them in the one subfolder",
    [noteAt("projects/a"), noteAt("projects/b"), noteAt("projects/client/c"), noteAt("elsewhere")],
    [projects, folderAt("projects/client"), folderAt("other")],
    "Contains 3 notes and 1 folder.",
  ],
  ["one note", [noteAt("projects/a")], [projects], "Contains 1 note."],
  ["only folders", [], [projects, folderAt("projects/x"), folderAt("projects/x/y")], "Contains 2 folders."],
  ["nothing", [noteAt("projects-old/a")], [projects, folderAt("projects-old")], "This folder is empty."],
])("%s", (_case, notes, folders, expected) => {
  expect(folderFootprint(projects, notes, folders)).toBe(expected);
});
