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
  // The library note (its id) a new day starts from; null for an empty day.
  dayTemplateNoteId: string | null;
  // Whether today's new note takes the tasks left open in the last day written.
  carryTasksToToday: boolean;
  // Why the template was let go (it was moved or deleted), shown in the
  // settings until the user chooses again.
  dayTemplateNotice: string | null;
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
  dayTemplateNoteId: null,
  // On: it changes only a today being created (never a day already written,
  // never the older day), only someone who writes "- [ ]" tasks sees it, and a
  // carried line is plain text to delete; off, open tasks are silently
  // stranded in the day they were written, which is what it exists to stop.
  carryTasksToToday: true,
  dayTemplateNotice: null,
  reachHintShown: false,
});
