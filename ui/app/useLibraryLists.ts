// The library's two lists, folders and notes, as the native side last
// listed them. Both are asked for at once and stored together, whenever
// they arrive, even for a load that a newer one replaced: they are the
// notebook as it is.
import { useCallback, useState } from "react";
import { listLibraryFolders, listLibraryNotes } from "../bridge/commands";
import type { FolderSummary, NoteSummary } from "../bridge/types";

export interface LibraryLists {
  folders: FolderSummary[];
  notes: NoteSummary[];
}

// Both lists, or a rejection when either listing fails.
export async function fetchLibraryLists(folderPath: string): Promise<LibraryLists> {
  const [folders, notes] = await Promise.all([listLibraryFolders(folderPath), listLibraryNotes(folderPath)]);
  return { folders, notes };
}

export function useLibraryLists() {
  const [folders, setFolders] = useState<FolderSummary[]>([]);
  const [notes, setNotes] = useState<NoteSummary[]>([]);

  const refresh = useCallback(async (folderPath: string): Promise<LibraryLists> => {
    const lists = await fetchLibraryLists(folderPath);
    setFolders(lists.folders);
    setNotes(lists.notes);
    return lists;
  }, []);

  // No notebook: nothing to list.
  const clear = useCallback(() => {
    setFolders([]);
    setNotes([]);
  }, []);

  // A save moved a listed note's time; the rest of the listing stands.
  const noteSaved = useCallback((filePath: string, updatedAtMs: number) => {
    setNotes((current) =>
      current.some((entry) => entry.filePath === filePath)
        ? current.map((entry) => (entry.filePath === filePath ? { ...entry, updatedAtMs } : entry))
        : current,
    );
  }, []);

  return { folders, notes, refresh, clear, noteSaved };
}

export type LibraryListsState = ReturnType<typeof useLibraryLists>;
