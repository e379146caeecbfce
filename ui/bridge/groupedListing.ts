// The note listing arrives grouped (see src/commands/grouped_listing.hpp):
// each folder's texts once, each note as [folder, file name, title,
// updatedAtMs], or a whole record where the rule would not rebuild it. This
// rebuilds the records `list_library_notes` answers, in its order.
import type { NoteSummary } from "./types";

type GroupedNote = [folder: number, name: string, title: string, updatedAtMs: number] | NoteSummary;

export interface GroupedNoteListing {
  folders: [directory: string, filePrefix: string][];
  notes: GroupedNote[];
}

export function expandGroupedListing(listing: GroupedNoteListing): NoteSummary[] {
  const { folders } = listing;
  return listing.notes.map((note) => {
    if (!Array.isArray(note)) return note;
    const [folder, name, title, updatedAtMs] = note;
    const [directory, filePrefix] = folders[folder];
    const inFolder = directory === "" ? "" : directory + "/";
    return {
      id: inFolder + name.slice(0, -3),
      title,
      filePath: filePrefix + "/" + name,
      relativePath: inFolder + name,
      directory,
      updatedAtMs,
    };
  });
}
