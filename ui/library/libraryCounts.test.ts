import { libraryHeaderCount } from "./libraryCounts";

test.each([
  [{ isFiltering: false, noteCount: 0, folderCount: 0, keptCount: 0 }, "0 files"],
  [{ isFiltering: false, noteCount: 1, folderCount: 0, keptCount: 1 }, "1 file"],
  [{ isFiltering: false, noteCount: 3, folderCount: 1, keptCount: 4 }, "3 files • 1 folder"],
  [{ isFiltering: false, noteCount: 2, folderCount: 3, keptCount: 5 }, "2 files • 3 folders"],
  [{ isFiltering: true, noteCount: 9, folderCount: 9, keptCount: 1 }, "1 result found"],
  [{ isFiltering: true, noteCount: 9, folderCount: 9, keptCount: 4 }, "4 results found"],
  [{ isFiltering: true, noteCount: 9, folderCount: 9, keptCount: 0 }, "0 results found"],
])("%o reads %s", (input, expected) => {
  expect(libraryHeaderCount(input)).toBe(expected);
});
