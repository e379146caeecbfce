import { isInsideFolder } from "./libraryPaths";

test.each([
  ["a direct child note", { directory: "projects", relativePath: "projects/plan.md" }, true],
  ["a nested note", { directory: "projects/client", relativePath: "projects/client/brief.md" }, true],
  ["a nested folder", { directory: "projects", relativePath: "projects/client" }, true],
  ["the folder itself", { directory: "", relativePath: "projects" }, false],
  ["a sibling whose name starts the same", { directory: "projects-old", relativePath: "projects-old/x.md" }, false],
  ["a note at the top", { directory: "", relativePath: "projects.md" }, false],
])("%s of projects: %s", (_case, item, expected) => {
  expect(isInsideFolder(item, "projects")).toBe(expected);
});
