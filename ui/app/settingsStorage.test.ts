import { DEFAULT_SETTINGS } from "../shared/settings";
import { SETTINGS_STORAGE_KEY, loadSettings, migrateShortcut, saveSettings, storedFontFamily } from "./settingsStorage";

function loadFrom(text: string | null) {
  if (text !== null) localStorage.setItem(SETTINGS_STORAGE_KEY, text);
  return loadSettings();
}

test("nothing stored gives the defaults", () => {
  expect(loadFrom(null)).toEqual({
    notebookPath: null,
    theme: "system",
    fontFamily: "Noto Serif",
    fontSize: 17,
    lineHeight: 1.6,
    shortcut: "CmdOrControl+Shift+M",
    lastLibraryNoteId: null,
    dayTemplateNoteId: null,
    carryTasksToToday: true,
    dayTemplateNotice: null,
    reachHintShown: false,
  });
});

test.each([
  ["empty text", ""],
  ["not JSON", "{oops"],
  ["JSON null", "null"],
  ["a number", "42"],
  ["an array", "[1,2]"],
  ["a shortcut that is not text", '{"shortcut": 5, "notebookPath": "/nb"}'],
])("%s loads as the defaults", (_name, text) => {
  expect(loadFrom(text)).toEqual(DEFAULT_SETTINGS);
});

test("a record with the recorder's shortcut token and an empty font loads migrated over the defaults", () => {
  const loaded = loadFrom(JSON.stringify({ fontFamily: "", shortcut: "CommandOrControl+Alt+K" }));
  expect(loaded).toEqual({ ...DEFAULT_SETTINGS, fontFamily: "Noto Serif", shortcut: "CmdOrControl+Alt+K" });
});

test("stored values are laid over the defaults without validation", () => {
  const stored = { notebookPath: "/home/u/nb", theme: "dark", fontSize: 40, lineHeight: 9, lastLibraryNoteId: "a/b" };
  expect(loadFrom(JSON.stringify(stored))).toEqual({ ...DEFAULT_SETTINGS, ...stored });
});

test.each([
  [undefined, "Noto Serif"],
  [null, "Noto Serif"],
  ["", "Noto Serif"],
  ["Iowan Old Style", "Noto Serif"],
  ["Iowan Old Style Bold", "Iowan Old Style Bold"],
  ["DejaVu Serif", "DejaVu Serif"],
  ["Mono", "Mono"],
  ["Fira Sans", "Fira Sans"],
  ["constructor", "constructor"],
])("storedFontFamily(%j) is %j", (stored, expected) => {
  expect(storedFontFamily(stored)).toBe(expected);
});

test.each([
  [undefined, "CmdOrControl+Shift+M"],
  ["", "CmdOrControl+Shift+M"],
  ["CommandOrControl+Shift+M", "CmdOrControl+Shift+M"],
  ["CommandOrControl+CommandOrControl+K", "CmdOrControl+CmdOrControl+K"],
  ["Alt+Space", "Alt+Space"],
])("migrateShortcut(%j) is %j", (stored, expected) => {
  expect(migrateShortcut(stored)).toBe(expected);
});

test("an extra stored field survives a load and the next save", () => {
  localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ theme: "light", futureFlag: { on: true } }));
  const loaded = loadSettings();
  saveSettings({ ...loaded, fontSize: 20 });
  expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!)).toEqual({
    ...DEFAULT_SETTINGS,
    theme: "light",
    fontSize: 20,
    futureFlag: { on: true },
  });
});

test("a storage that refuses writes does not throw", () => {
  const refusing = { setItem: () => { throw new Error("QuotaExceededError"); } } as unknown as Storage;
  expect(() => saveSettings({ ...DEFAULT_SETTINGS }, refusing)).not.toThrow();
});
