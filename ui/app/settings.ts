// The user's preferences, kept by the page in the web view's local storage.
import type { Settings } from "./types";

export const SETTINGS_STORAGE_KEY = "kelpa.settings.v1";

export const DEFAULT_SHORTCUT = "CmdOrControl+Shift+M";
export const DEFAULT_FONT_FAMILY = "Iowan Old Style";

export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
  notebookPath: null,
  theme: "system",
  fontFamily: DEFAULT_FONT_FAMILY,
  fontSize: 17,
  lineHeight: 1.6,
  shortcut: DEFAULT_SHORTCUT,
  lastLibraryNoteId: null,
});

// Earlier versions stored a font choice by kind rather than by family name.
const LEGACY_FONT_FAMILIES: Record<string, string> = {
  editorial: "Iowan Old Style",
  sans: "Avenir Next",
  mono: "SF Mono",
};

export function migrateFontFamily(stored: unknown): string {
  if (stored === undefined || stored === null || stored === "") return DEFAULT_FONT_FAMILY;
  if (typeof stored === "string" && Object.hasOwn(LEGACY_FONT_FAMILIES, stored)) {
    return LEGACY_FONT_FAMILIES[stored];
  }
  return stored as string;
}

// The shortcut recorder writes "CommandOrControl"; the stored form is the
// shorter token the native side documents.
export function migrateShortcut(stored: unknown): string {
  if (stored === undefined || stored === null || stored === "") return DEFAULT_SHORTCUT;
  if (typeof stored !== "string") throw new TypeError("The stored shortcut is not text.");
  return stored.replaceAll("CommandOrControl", "CmdOrControl");
}

function defaults(): Settings {
  return { ...DEFAULT_SETTINGS };
}

function storage(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

// Reads the stored record. Fields beyond the known seven survive, so a newer
// version's preferences are not lost by running an older one.
export function loadSettings(store: Storage | null = storage()): Settings {
  try {
    const text = store?.getItem(SETTINGS_STORAGE_KEY);
    if (!text) return defaults();
    const parsed: unknown = JSON.parse(text);
    if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) {
      return defaults();
    }
    const record = parsed as Record<string, unknown>;
    const merged = { ...defaults(), ...record } as Settings;
    merged.fontFamily = migrateFontFamily(record.fontFamily);
    merged.shortcut = migrateShortcut(record.shortcut);
    return merged;
  } catch {
    return defaults();
  }
}

export function saveSettings(settings: Settings, store: Storage | null = storage()): void {
  try {
    store?.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(settings));
  } catch {
    // A full or unavailable storage must not break the page; the record in
    // memory stays current for this session.
  }
}
