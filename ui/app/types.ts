// Records exchanged with the native half, with their JSON keys in the order
// the native side writes them, and the page's own navigation records.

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
}

export interface SaveNoteResult {
  persisted: boolean;
  updatedAtMs: number;
}

export interface PastedImage {
  filePath: string;
  markdownPath: string;
}

export type Theme = "system" | "light" | "dark";
export type ColorScheme = "light" | "dark";

export interface Settings {
  notebookPath: string | null;
  theme: Theme;
  fontFamily: string;
  fontSize: number;
  lineHeight: number;
  shortcut: string;
  lastLibraryNoteId: string | null;
}

export type Screen = "daily" | "library" | "library-editor" | "settings";

export interface ViewLocation {
  screen: Screen;
  dailyDateKey: string;
  selectedLibraryNoteId: string | null;
}

export interface NavigateOptions {
  dailyDateKey?: string;
  // An explicit null clears the selection; leaving it out keeps the current one.
  selectedLibraryNoteId?: string | null;
  focusEditor?: boolean;
  pushHistory?: boolean;
  resetHistory?: boolean;
}
