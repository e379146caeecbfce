import { pluralize } from "../bridge/messages";

// The header count: the number of results while a search narrows the tree,
// otherwise the library's files, and its folders when there are any.
export function libraryHeaderCount(input: {
  isFiltering: boolean;
  noteCount: number;
  folderCount: number;
  keptCount: number;
}): string {
  if (input.isFiltering) return `${pluralize(input.keptCount, "result")} found`;
  const files = pluralize(input.noteCount, "file");
  return input.folderCount > 0 ? `${files} • ${pluralize(input.folderCount, "folder")}` : files;
}
