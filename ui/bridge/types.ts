// Records exchanged with the native half, with their JSON keys in the order
// the native side writes them.

export interface NoteSummary {
  id: string;
  title: string;
  filePath: string;
  relativePath: string;
  directory: string;
  updatedAtMs: number;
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
}
