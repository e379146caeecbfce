import { isInsideFolder } from "../shared/libraryPaths";
import { pluralize } from "../bridge/messages";
import type { FolderSummary, NoteSummary } from "../bridge/types";

// What deleting a folder takes with it, counted over every nested level:
// "Contains 3 notes and 1 folder." or "This folder is empty.".
export function folderFootprint(
  folder: FolderSummary,
  libraryNotes: readonly NoteSummary[],
  libraryFolders: readonly FolderSummary[],
): string {
  const noteCount = libraryNotes.filter((note) => isInsideFolder(note, folder.relativePath)).length;
  const folderCount = libraryFolders.filter(
    (other) => other.relativePath !== folder.relativePath && isInsideFolder(other, folder.relativePath),
  ).length;
  const parts = [];
  if (noteCount > 0) parts.push(pluralize(noteCount, "note"));
  if (folderCount > 0) parts.push(pluralize(folderCount, "folder"));
  return parts.length === 0 ? "This folder is empty." : `Contains ${parts.join(" and ")}.`;
}
