// Records exchanged with the native half, with their JSON keys in the order
// the native side writes them.

export interface NoteSummary {
  id: string;
  title: string;
  filePath: string;
  relativePath: string;
  directory: string;
  updatedAtMs: number;
  // Conflict copies sync tools left beside the note (their paths): other
  // versions waiting for the user. Absent when there are none.
  otherVersions?: string[];
}

export interface FolderSummary {
  id: string;
  name: string;
  relativePath: string;
  directory: string;
  updatedAtMs: number;
}

export type NoteKind = "library" | "daily";

export interface NoteDocument {
  id: string;
  title: string;
  filePath: string;
  relativePath: string;
  directory: string;
  kind: NoteKind;
  content: string;
  updatedAtMs: number;
  // The file's version when its text was read: the base a later save states.
  version?: string;
  // Why today's note started without its template (it was moved or deleted).
  startNotice?: string;
  // As in NoteSummary.
  otherVersions?: string[];
}

// What a day opened as today starts with when its note is new or still
// empty: a library note as template, and the tasks left open the last day.
export interface DayStartChoice {
  templatePath: string | null;
  carryTasks: boolean;
}

// A conflict copy and the note it belongs to.
export interface NoteConflict {
  notePath: string;
  conflictPath: string;
  tool: "syncthing" | "nextcloud" | "dropbox" | "owncloud" | "kelpa";
  kind: "daily" | "library";
  noteId: string;
}

// keepNote: the note stays; takeOther: the copy's text replaces it; useText:
// the given text (a merge) replaces it; keepAsNote: the copy becomes a note
// of its own. The copy is deleted once that is on disk.
export type ConflictChoice = "keepNote" | "takeOther" | "useText" | "keepAsNote";

export interface ResolvedConflict {
  notePath: string;
  version: string;
  keptAs: string;
}

export interface SaveNoteResult {
  persisted: boolean;
  updatedAtMs: number;
  // The note's version after the save (or the one found on disk).
  version?: string;
  // Where the text went when another program had changed the note since its
  // base version; empty otherwise.
  conflictPath?: string;
  // True when the note had changed on disk and the save, asked to refuse
  // then, wrote nothing (neither the note nor a copy).
  refused?: boolean;
}

export interface PastedImage {
  filePath: string;
  markdownPath: string;
}

// A range of a snippet's text in UTF-16 code units (JavaScript string indices).
export interface SnippetRange {
  start: number;
  end: number;
}

export interface SearchSnippet {
  text: string;
  line: number;
  matches: SnippetRange[];
}

// One note that holds every word of a full-text search.
export interface LibrarySearchHit {
  note: NoteSummary;
  matchCount: number;
  snippets: SearchSnippet[];
  // In a search of the notes and the days together: which one it is. A
  // day's note carries its date key as id.
  kind?: "library" | "daily";
}
