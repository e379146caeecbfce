import { listLibraryFolders, listLibraryNotes } from "../bridge/commands";
import type { FolderSummary, NoteSummary } from "../bridge/types";

export interface LibraryLists {
  folders: FolderSummary[];
  notes: NoteSummary[];
}

// Asks for both lists at once and hands them over only when both arrived;
// a failure of either leaves `store` uncalled and rejects.
export async function fetchLibraryLists(folderPath: string): Promise<LibraryLists> {
  const [folders, notes] = await Promise.all([listLibraryFolders(folderPath), listLibraryNotes(folderPath)]);
  return { folders, notes };
}
