// The user's preferences: the record the settings screen edits and the App
// keeps, and its defaults.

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
  // The first showing on a desktop with no tray icon and no shortcut told
  // the user how to reach kelpa again; it says so once.
  reachHintShown: boolean;
}

export const DEFAULT_SHORTCUT = "CmdOrControl+Shift+M";
export const DEFAULT_FONT_FAMILY = "Noto Serif";

export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
  notebookPath: null,
  theme: "system",
  fontFamily: DEFAULT_FONT_FAMILY,
  fontSize: 17,
  lineHeight: 1.6,
  shortcut: DEFAULT_SHORTCUT,
  lastLibraryNoteId: null,
  reachHintShown: false,
});
