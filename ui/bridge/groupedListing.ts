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

// One pass over a listing of up to a hundred thousand notes: each folder's
// texts are joined once rather than once per note, and the records go
// straight into an array of the listing's length.
export function expandGroupedListing(listing: GroupedNoteListing): NoteSummary[] {
  const { folders, notes } = listing;
  const directories: string[] = [];
  const inFolder: string[] = [];
  const inPrefix: string[] = [];
  for (const [directory, filePrefix] of folders) {
    directories.push(directory);
    inFolder.push(directory === "" ? "" : directory + "/");
    inPrefix.push(filePrefix + "/");
  }
  const records = new Array<NoteSummary>(notes.length);
  for (let i = 0; i < notes.length; i++) {
    const note = notes[i];
    if (!Array.isArray(note)) {
      records[i] = note;
      continue;
    }
    const folder = note[0];
    const name = note[1];
    records[i] = {
      id: inFolder[folder] + name.slice(0, -3),
      title: note[2],
      filePath: inPrefix[folder] + name,
      relativePath: inFolder[folder] + name,
      directory: directories[folder],
      updatedAtMs: note[3],
    };
  }
  return records;
}
