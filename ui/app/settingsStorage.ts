// The user's preferences are kept by the page in the web view's local storage.
import { DEFAULT_FONT_FAMILY, DEFAULT_SETTINGS, DEFAULT_SHORTCUT, type Settings } from "../shared/settings";

export const SETTINGS_STORAGE_KEY = "kelpa.settings.v1";

// The default family of earlier versions. Every run stored it, chosen or not,
// and no Linux system has it, so it reads as today's default.
const RETIRED_DEFAULT_FONT_FAMILY = "Iowan Old Style";

// An unset family reads as the default.
export function storedFontFamily(stored: unknown): string {
  if (stored === undefined || stored === null || stored === "") return DEFAULT_FONT_FAMILY;
  if (stored === RETIRED_DEFAULT_FONT_FAMILY) return DEFAULT_FONT_FAMILY;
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

// Reads the stored record. Fields beyond the known ones survive, so a newer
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
    merged.fontFamily = storedFontFamily(record.fontFamily);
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
